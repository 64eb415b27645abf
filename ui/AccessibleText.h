// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What a screen reader reads of the name fields, of the labels that show
// Russian words and of the read-only text boxes (the rules, the about
// window's). Qt's own text interface for a line edit loops for ever when
// asked for the word at the end of the text (Orca asks so on End, then
// Ctrl+Left): the game would freeze. Its interface for a text box answers
// an offset outside the text from wherever the caret is, with a warning
// each time (Orca asks past the end of the rules). This one answers every
// offset and every boundary, the end of the text and past it included, in
// a number of steps bounded by the text's length. A label has no text
// interface of Qt's at all, and so nothing to tell a reader the language of
// its words in: these labels get this one.

class QAccessibleInterface;
class QLabel;
class QObject;
class QString;

namespace kemlot::ui {

// The label offers a screen reader its text, with the language of its
// words. Before the first question a reader asks about it.
void offerText(QLabel &label);

// The accessible interfaces of the game's line edits, of its text boxes and
// of the labels that offer their text, for QAccessible's factory list; none
// for anything else.
QAccessibleInterface *accessibleLineEdit(const QString &className, QObject *object);
QAccessibleInterface *accessibleTextBox(const QString &className, QObject *object);
QAccessibleInterface *accessibleLabel(const QString &className, QObject *object);

} // namespace kemlot::ui
