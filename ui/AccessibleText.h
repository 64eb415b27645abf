// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What a screen reader reads of the name fields. Qt's own text interface
// for a line edit loops for ever when asked for the word at the end of the
// text (Orca asks so on End, then Ctrl+Left): the game would freeze. This
// one answers every offset and every boundary, the end of the text
// included, in a number of steps bounded by the text's length.

#include <QAccessible>
#include <QString>

class QAccessibleInterface;
class QObject;

namespace kemlot::ui {

// The piece of text of a boundary's kind at, before or after an offset,
// from 0 to the text's length: [start, end), both -1 where there is none.
struct TextPiece
{
    int start = -1;
    int end = -1;
};
enum class Around { At, Before, After };
TextPiece pieceOfText(const QString &text, QAccessible::TextBoundaryType boundary, int offset, Around around);

// The accessible interface of the game's line edits, for QAccessible's
// factory list; none for anything else.
QAccessibleInterface *accessibleLineEdit(const QString &className, QObject *object);

} // namespace kemlot::ui
