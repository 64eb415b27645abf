// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Look.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

namespace kemlot::ui {

// Fixes the colours and fonts that widgets are drawn with. lightPalette builds a whole palette
// from constants and from shades derived from the face colour, while setLook lays one control's
// font and optional colours over the palette that control already has.
QPalette lightPalette()
{
    // Built from our own colours alone: a style's standard palette, or the
    // application's, follows the desktop's theme, which may be dark.
    const QColor face(0xef, 0xef, 0xef), text(Qt::black), white(Qt::white);
    // darker(150) divides the brightness by 1.5, so the face's 239 gives about 159 for dark;
    // darker(130) gives about 184 for mid.
    const QColor dark = face.darker(150), mid = face.darker(130);
    QPalette palette(text, face, face.lighter(150), dark, mid, text, white);
    palette.setColor(QPalette::Midlight, mid.lighter(110));
    palette.setColor(QPalette::Button, face);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Shadow, dark.darker(135));
    palette.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    palette.setColor(QPalette::HighlightedText, white);
    palette.setColor(QPalette::AlternateBase, QColor(0xf7, 0xf7, 0xf7));
    palette.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Link, QColor(0x00, 0x00, 0xff));
    palette.setColor(QPalette::LinkVisited, QColor(0xff, 0x00, 0xff));
    palette.setColor(QPalette::BrightText, white);
    QColor placeholder = text;
    placeholder.setAlpha(128);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    const QColor disabledText(0x6a, 0x6a, 0x6a); // greyed, and still 4.5:1 on the face
    // The disabled colours come after the calls that name no group, since those write to every
    // state and would overwrite them.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Base, face);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x91, 0x91, 0x91));
    return palette;
}

// The font is set in every case, the colours only where valid: a Look with green text and no
// background changes the two text roles and leaves Base and Window alone.
void setLook(QWidget &widget, const Look &look)
{
    QFont font(QString::fromLatin1(look.family));
    font.setPixelSize(look.pixelSize);
    font.setBold(look.bold);
    font.setItalic(look.italic);
    widget.setFont(font);
    // Without a colour to set, the widget gets no palette of its own and goes on following the
    // inherited one.
    if (!look.text.isValid() && !look.background.isValid())
        return;
    QPalette palette = widget.palette();
    // The same in every state: the game's edit boxes are disabled and stay readable.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (look.text.isValid()) {
            // Labels draw with WindowText and edit boxes with Text, so setting both lets one Look
            // serve either; Window and Base pair up likewise for the background.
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
