#pragma once

// How a control is drawn: its font, in pixels as the layouts were drawn,
// and its colours.

#include <QColor>

class QWidget;

namespace kemlot::ui {

struct Look
{
    const char *family;
    int pixelSize;
    bool bold = false;
    bool italic = false;
    QColor text = {};       // none: the style's
    QColor background = {}; // of an edit box, text box or filled label; none: the style's
};

void setLook(QWidget &widget, const Look &look);

} // namespace kemlot::ui
