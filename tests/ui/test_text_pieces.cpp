// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The pieces of text the game's own text interfaces (a name field's, a
// label's) give a screen reader: the character, word, sentence or line at,
// before or after an offset, from the start to the end of the text and
// past it, in Latin and in Cyrillic. A reader walks a text by these
// answers; a wrong one reads a word twice or skips it, and a question Qt's
// own interface cannot answer froze the game. A caret or a selection a
// reader sets outside the text lands inside it.

#include "ui/AccessibleText.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using Boundary = QAccessible::TextBoundaryType;
Q_DECLARE_METATYPE(Boundary)

namespace {

enum class Around { At, Before, After };

const QString latin = QStringLiteral("Hi Anna. Go");         // 11 characters
const QString cyrillic = QStringLiteral("Ура, Аня! Вперёд"); // 16

} // namespace
Q_DECLARE_METATYPE(Around)

class TestTextPieces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pieceAtBeforeAfterAnOffset_data();
    void pieceAtBeforeAfterAnOffset();
    void caretAndSelectionOutsideTheText();
};

void TestTextPieces::initTestCase()
{
    QAccessible::installFactory(kemlot::ui::accessibleLineEdit);
    QAccessible::installFactory(kemlot::ui::accessibleLabel);
}

void TestTextPieces::pieceAtBeforeAfterAnOffset_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Boundary>("boundary");
    QTest::addColumn<int>("offset");
    QTest::addColumn<Around>("around");
    QTest::addColumn<int>("start"); // of the piece expected; -1: none
    QTest::addColumn<int>("end");
    using enum Around;
    const Boundary chars = QAccessible::CharBoundary, words = QAccessible::WordBoundary,
                   sentences = QAccessible::SentenceBoundary, lines = QAccessible::LineBoundary;
    // "Hi Anna. Go": words Hi|_|Anna|.|_|Go, sentences "Hi Anna. "|"Go".
    QTest::newRow("char at the start") << latin << chars << 0 << At << 0 << 1;
    QTest::newRow("no char before the start") << latin << chars << 0 << Before << -1 << -1;
    QTest::newRow("char after") << latin << chars << 3 << After << 4 << 5;
    QTest::newRow("last char") << latin << chars << 10 << At << 10 << 11;
    QTest::newRow("no char after the last") << latin << chars << 10 << After << -1 << -1;
    QTest::newRow("no char at the end") << latin << chars << 11 << At << -1 << -1;
    QTest::newRow("the char before the end is the last") << latin << chars << 11 << Before << 10 << 11;
    QTest::newRow("word at its start") << latin << words << 0 << At << 0 << 2;
    QTest::newRow("word at its inside") << latin << words << 1 << At << 0 << 2;
    QTest::newRow("the space after a word") << latin << words << 2 << At << 2 << 3;
    QTest::newRow("word inside a text") << latin << words << 5 << At << 3 << 7;
    QTest::newRow("before it, the space") << latin << words << 5 << Before << 2 << 3;
    QTest::newRow("after it, the full stop") << latin << words << 5 << After << 7 << 8;
    QTest::newRow("no word before the first") << latin << words << 1 << Before << -1 << -1;
    QTest::newRow("last word at the end (End, Ctrl+Left)") << latin << words << 11 << At << 9 << 11;
    QTest::newRow("before the end: the space") << latin << words << 11 << Before << 8 << 9;
    QTest::newRow("nothing after the end") << latin << words << 11 << After << -1 << -1;
    QTest::newRow("first sentence") << latin << sentences << 4 << At << 0 << 9;
    QTest::newRow("after it, the second") << latin << sentences << 4 << After << 9 << 11;
    QTest::newRow("second sentence at its start") << latin << sentences << 9 << At << 9 << 11;
    QTest::newRow("before the second, the first") << latin << sentences << 9 << Before << 0 << 9;
    QTest::newRow("last sentence at the end") << latin << sentences << 11 << At << 9 << 11;
    QTest::newRow("nothing after the last sentence") << latin << sentences << 10 << After << -1 << -1;
    QTest::newRow("one line, at the start") << latin << lines << 0 << At << 0 << 11;
    QTest::newRow("one line, at the end") << latin << lines << 11 << At << 0 << 11;
    QTest::newRow("no line before it") << latin << lines << 5 << Before << -1 << -1;
    QTest::newRow("no line after it") << latin << lines << 5 << After << -1 << -1;
    QTest::newRow("before the start") << latin << words << -1 << At << -1 << -1;
    QTest::newRow("past the end") << latin << chars << 12 << Before << -1 << -1;
    QTest::newRow("an empty text") << QString() << words << 0 << At << -1 << -1;
    // "Ура, Аня! Вперёд": words Ура|,|_|Аня|!|_|Вперёд, sentences "Ура, Аня! "|"Вперёд".
    QTest::newRow("Cyrillic char") << cyrillic << chars << 5 << At << 5 << 6;
    QTest::newRow("Cyrillic char before the end") << cyrillic << chars << 16 << Before << 15 << 16;
    QTest::newRow("Cyrillic word") << cyrillic << words << 6 << At << 5 << 8;
    QTest::newRow("Cyrillic word before") << cyrillic << words << 6 << Before << 4 << 5;
    QTest::newRow("Cyrillic word after") << cyrillic << words << 6 << After << 8 << 9;
    QTest::newRow("Cyrillic comma after the first word") << cyrillic << words << 0 << After << 3 << 4;
    QTest::newRow("Cyrillic last word at the end") << cyrillic << words << 16 << At << 10 << 16;
    QTest::newRow("Cyrillic sentence") << cyrillic << sentences << 12 << At << 10 << 16;
    QTest::newRow("Cyrillic sentence before") << cyrillic << sentences << 12 << Before << 0 << 10;
    QTest::newRow("Cyrillic line") << cyrillic << lines << 16 << At << 0 << 16;
}

// A name field and a label holding the same text answer alike.
void TestTextPieces::pieceAtBeforeAfterAnOffset()
{
    QFETCH(QString, text);
    QFETCH(Boundary, boundary);
    QFETCH(int, offset);
    QFETCH(Around, around);
    QFETCH(int, start);
    QFETCH(int, end);
    QLineEdit edit(text);
    QLabel label(text);
    kemlot::ui::offerText(label);
    for (QObject *holder : {static_cast<QObject *>(&edit), static_cast<QObject *>(&label)}) {
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(holder);
        QVERIFY(reader != nullptr);
        QAccessibleTextInterface *texts = reader->textInterface();
        QVERIFY2(texts != nullptr, holder->metaObject()->className());
        QCOMPARE(texts->characterCount(), int(text.size()));
        int from = -2, to = -2;
        const QString piece = around == Around::At ? texts->textAtOffset(offset, boundary, &from, &to)
                              : around == Around::Before
                                  ? texts->textBeforeOffset(offset, boundary, &from, &to)
                                  : texts->textAfterOffset(offset, boundary, &from, &to);
        QCOMPARE(std::pair(from, to), std::pair(start, end));
        QCOMPARE(piece, start < 0 ? QString() : text.mid(start, end - start));
    }
}

// A caret set before the start or past the end of a name field lands at
// that end; a selection reaching outside holds what of it is in the text;
// the text asked past the end is none; the field warns of none of it.
void TestTextPieces::caretAndSelectionOutsideTheText()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QLineEdit edit(latin);
    QAccessibleTextInterface *texts = QAccessible::queryAccessibleInterface(&edit)->textInterface();
    QVERIFY(texts != nullptr);
    const int length = int(latin.size());
    texts->setCursorPosition(length + 1);
    QCOMPARE(texts->cursorPosition(), length);
    texts->setCursorPosition(-1);
    QCOMPARE(texts->cursorPosition(), 0);
    texts->setSelection(0, -1, length + 1);
    int from = -2, to = -2;
    texts->selection(0, &from, &to);
    QCOMPARE(std::pair(from, to), std::pair(0, length));
    texts->removeSelection(0);
    QCOMPARE(texts->selectionCount(), 0);
    texts->addSelection(length - 3, length + 5);
    texts->selection(0, &from, &to);
    QCOMPARE(std::pair(from, to), std::pair(length - 3, length));
    QCOMPARE(texts->text(0, length + 1), latin);
    QCOMPARE(texts->text(length, length + 1), QString());
}

QTEST_MAIN(TestTextPieces)
#include "test_text_pieces.moc"
