// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Look.h"

#include <QFont>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <memory>

namespace kemlot::ui {

QPalette lightPalette()
{
    // Qt's own light palette, as the windows were drawn on.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion ? fusion->standardPalette() : QPalette(QColor(0xef, 0xef, 0xef));
}

void setLook(QWidget &widget, const Look &look)
{
    QFont font(QString::fromLatin1(look.family));
    font.setPixelSize(look.pixelSize);
    font.setBold(look.bold);
    font.setItalic(look.italic);
    widget.setFont(font);
    if (!look.text.isValid() && !look.background.isValid())
        return;
    QPalette palette = widget.palette();
    // The same in every state: the game's edit boxes are disabled and stay readable.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (look.text.isValid()) {
            palette.setColor(group, QPalette::WindowText, look.text);
            palette.setColor(group, QPalette::Text, look.text);
        }
        if (look.background.isValid()) {
            palette.setColor(group, QPalette::Base, look.background);
            palette.setColor(group, QPalette::Window, look.background);
        }
    }
    widget.setPalette(palette);
}

} // namespace kemlot::ui
