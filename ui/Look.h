// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How a control is drawn: its font, in pixels as the layouts were drawn,
// and its colours.

#include <QColor>
#include <QPalette>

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

// The windows keep one light palette, the one their colours were chosen
// for, whatever the desktop's: a dark desktop palette would put the
// coloured texts on a dark face.
QPalette lightPalette();

// The game's text colours: green for player 1, red for player 2 and the
// credits, teal for the result; each dark enough to read at 4.5:1 or
// better on the light palette's face.
inline const QColor Green{0x00, 0x78, 0x00};
inline const QColor Red{0xd0, 0x00, 0x00};
inline const QColor Teal{0x00, 0x70, 0x70};

} // namespace kemlot::ui
