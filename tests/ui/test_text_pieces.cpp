// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The pieces of text the game's own text interfaces (a name field's, a
// label's, a text box's) give a screen reader: the character, word,
// sentence or line at, before or after an offset, from the start to the end
// of the text and past it, in Latin and in Cyrillic; the lines of a text
// box as it draws them. A reader walks a text by these answers; a wrong one
// reads a word twice or skips it, and a question Qt's own interface cannot
// answer froze the game. A caret or a selection a reader sets outside the
// text lands inside it, and characters are found where they are drawn.

#include "ui/AccessibleText.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>

#include <memory>

using Boundary = QAccessible::TextBoundaryType;
Q_DECLARE_METATYPE(Boundary)

namespace {

enum class Around { At, Before, After };

const QString latin = QStringLiteral("Hi Anna. Go");         // 11 characters
const QString cyrillic = QStringLiteral("Ура, Аня! Вперёд"); // 16
// Two paragraphs, the first of three words: "Rules one two\n" | "End".
const QString rules = QStringLiteral("Rules one two\nEnd"); // 17

// The texts a reader reads, of each kind the game has, holding a text: a
// name field, a label that offers its text, a read-only text box as the
// rules' (QTextEdit) or as the about window's (QPlainTextEdit), drawn
// without wrapping; and a rules box that wraps at every word, each word a
// line of its own whatever the font.
std::unique_ptr<QWidget> holding(const QString &kind, const QString &text)
{
    if (kind == QLatin1String("name field"))
        return std::make_unique<QLineEdit>(text);
    if (kind == QLatin1String("label")) {
        auto label = std::make_unique<QLabel>(text);
        kemlot::ui::offerText(*label);
        return label;
    }
    if (kind == QLatin1String("about box")) {
        auto box = std::make_unique<QPlainTextEdit>(text);
        box->setReadOnly(true);
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        return box;
    }
    auto box = std::make_unique<QTextEdit>();
    box->setReadOnly(true);
    box->setPlainText(text);
    if (kind == QLatin1String("rules box wrapped at every word")) {
        box->setWordWrapMode(QTextOption::WordWrap);
        box->setLineWrapMode(QTextEdit::FixedPixelWidth);
        box->setLineWrapColumnOrWidth(1);
    } else {
        box->setLineWrapMode(QTextEdit::NoWrap);
    }
    return box;
}

QAccessibleTextInterface *textOf(QWidget &holder)
{
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&holder);
    return reader ? reader->textInterface() : nullptr;
}

QString pieceOf(QAccessibleTextInterface &texts, Boundary boundary, int offset, Around around, int *from,
                int *to)
{
    return around == Around::At       ? texts.textAtOffset(offset, boundary, from, to)
           : around == Around::Before ? texts.textBeforeOffset(offset, boundary, from, to)
                                      : texts.textAfterOffset(offset, boundary, from, to);
}

} // namespace
Q_DECLARE_METATYPE(Around)

class TestTextPieces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pieceAtBeforeAfterAnOffset_data();
    void pieceAtBeforeAfterAnOffset();
    void linesAsTheBoxDrawsThem_data();
    void linesAsTheBoxDrawsThem();
    void caretAndSelectionOutsideTheText_data();
    void caretAndSelectionOutsideTheText();
    void charactersWhereTheBoxDrawsThem_data();
    void charactersWhereTheBoxDrawsThem();
};

void TestTextPieces::initTestCase()
{
    QAccessible::installFactory(kemlot::ui::accessibleLineEdit);
    QAccessible::installFactory(kemlot::ui::accessibleTextBox);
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

// A name field, a label and the text boxes holding the same text answer
// alike, with not a warning from the widget that holds it.
void TestTextPieces::pieceAtBeforeAfterAnOffset()
{
    QFETCH(QString, text);
    QFETCH(Boundary, boundary);
    QFETCH(int, offset);
    QFETCH(Around, around);
    QFETCH(int, start);
    QFETCH(int, end);
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    for (const char *kind : {"name field", "label", "rules box", "about box"}) {
        const std::unique_ptr<QWidget> holder = holding(QLatin1String(kind), text);
        QAccessibleTextInterface *texts = textOf(*holder);
        QVERIFY2(texts != nullptr, kind);
        QCOMPARE(texts->characterCount(), int(text.size()));
        int from = -2, to = -2;
        const QString piece = pieceOf(*texts, boundary, offset, around, &from, &to);
        QVERIFY2(std::pair(from, to) == std::pair(start, end),
                 qPrintable(QStringLiteral("%1: %2, %3").arg(QLatin1String(kind)).arg(from).arg(to)));
        QCOMPARE(piece, start < 0 ? QString() : text.mid(start, end - start));
    }
}

void TestTextPieces::linesAsTheBoxDrawsThem_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<Boundary>("boundary");
    QTest::addColumn<int>("offset");
    QTest::addColumn<Around>("around");
    QTest::addColumn<int>("start"); // of the piece expected; -1: none
    QTest::addColumn<int>("end");
    using enum Around;
    const Boundary lines = QAccessible::LineBoundary, paragraphs = QAccessible::ParagraphBoundary;
    const QString wrapped = QStringLiteral("rules box wrapped at every word"),
                  unwrapped = QStringLiteral("about box");
    // "Rules one two\nEnd" wrapped at every word: lines "Rules " | "one " | "two\n" | "End".
    QTest::newRow("the first line") << wrapped << lines << 0 << At << 0 << 6;
    QTest::newRow("a line's trailing space") << wrapped << lines << 5 << At << 0 << 6;
    QTest::newRow("a wrapped paragraph's second line") << wrapped << lines << 7 << At << 6 << 10;
    QTest::newRow("the line above it") << wrapped << lines << 7 << Before << 0 << 6;
    QTest::newRow("the line below it, the paragraph's last") << wrapped << lines << 7 << After << 10 << 14;
    QTest::newRow("the line feed ends its line") << wrapped << lines << 13 << At << 10 << 14;
    QTest::newRow("after the line feed, the next paragraph") << wrapped << lines << 13 << After << 14 << 17;
    QTest::newRow("the last line at the end") << wrapped << lines << 17 << At << 14 << 17;
    QTest::newRow("no line before the first") << wrapped << lines << 3 << Before << -1 << -1;
    QTest::newRow("no line after the last") << wrapped << lines << 15 << After << -1 << -1;
    QTest::newRow("no line past the end") << wrapped << lines << 18 << At << -1 << -1;
    QTest::newRow("a paragraph is the whole of its lines") << wrapped << paragraphs << 7 << At << 0 << 14;
    QTest::newRow("the paragraph after it") << wrapped << paragraphs << 7 << After << 14 << 17;
    // Unwrapped: lines "Rules one two\n" | "End".
    QTest::newRow("unwrapped: a paragraph is a line") << unwrapped << lines << 7 << At << 0 << 14;
    QTest::newRow("unwrapped: the line after it") << unwrapped << lines << 7 << After << 14 << 17;
    QTest::newRow("unwrapped: the line before the last") << unwrapped << lines << 16 << Before << 0 << 14;
    QTest::newRow("unwrapped: the last line at the end") << unwrapped << lines << 17 << At << 14 << 17;
}

// A reader walking the rules with Down hears the lines drawn: a paragraph
// the box wraps is read a line at a time, never whole, never twice.
void TestTextPieces::linesAsTheBoxDrawsThem()
{
    QFETCH(QString, box);
    QFETCH(Boundary, boundary);
    QFETCH(int, offset);
    QFETCH(Around, around);
    QFETCH(int, start);
    QFETCH(int, end);
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    const std::unique_ptr<QWidget> holder = holding(box, rules);
    QAccessibleTextInterface *texts = textOf(*holder);
    QVERIFY(texts != nullptr);
    int from = -2, to = -2;
    const QString piece = pieceOf(*texts, boundary, offset, around, &from, &to);
    QCOMPARE(std::pair(from, to), std::pair(start, end));
    QCOMPARE(piece, start < 0 ? QString() : rules.mid(start, end - start));
}

void TestTextPieces::caretAndSelectionOutsideTheText_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("name field") << "name field";
    QTest::newRow("rules box") << "rules box";
    QTest::newRow("about box") << "about box";
}

// A caret set before the start or past the end lands at that end; a
// selection reaching outside holds what of it is in the text; the text
// asked past the end is none; the widget warns of none of it.
void TestTextPieces::caretAndSelectionOutsideTheText()
{
    QFETCH(QString, kind);
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    const std::unique_ptr<QWidget> holder = holding(kind, rules);
    QAccessibleTextInterface *texts = textOf(*holder);
    QVERIFY(texts != nullptr);
    const int length = int(rules.size());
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
    QCOMPARE(texts->text(0, length + 1), rules);
    QCOMPARE(texts->text(length, length + 1), QString());
}

void TestTextPieces::charactersWhereTheBoxDrawsThem_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("rules box") << "rules box";
    QTest::newRow("about box") << "about box";
}

// In a box of many lines, too short to show them all: each character shown
// is found at the place the box gives it, one after the other on its line;
// a line scrolled to comes into view, the caret staying where it was.
void TestTextPieces::charactersWhereTheBoxDrawsThem()
{
    QFETCH(QString, kind);
    QStringList lines;
    for (int line = 1; line <= 20; ++line)
        lines.append(QStringLiteral("Line %1 of the rules").arg(line));
    const QString text = lines.join(QLatin1Char('\n'));
    const std::unique_ptr<QWidget> holder = holding(kind, text);
    holder->resize(200, 60);
    holder->show();
    QVERIFY(QTest::qWaitForWindowExposed(holder.get()));
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(holder.get());
    QAccessibleTextInterface *texts = reader->textInterface();
    const QRect shown = reader->rect();
    int found = 0;
    for (int at = 0; at < int(text.size()); ++at) {
        const QRect place = texts->characterRect(at);
        if (text[at] == QLatin1Char('\n') || !shown.contains(place))
            continue;
        QCOMPARE(texts->offsetAtPoint(place.center()), at);
        QCOMPARE(texts->offsetAtPoint(QPoint(place.right(), place.center().y())), at);
        if (at > 0 && text[at - 1] != QLatin1Char('\n'))
            QCOMPARE(place.left(), texts->characterRect(at - 1).right() + 1);
        ++found;
    }
    QVERIFY2(found >= int(lines.first().size()), "the first line is in view");
    QCOMPARE(texts->offsetAtPoint(shown.bottomRight() + QPoint(5, 5)), -1);
    const int last = int(text.size()) - int(lines.last().size());
    QVERIFY(!shown.contains(texts->characterRect(last)));
    texts->scrollToSubstring(last, int(text.size()));
    QVERIFY(shown.contains(texts->characterRect(last)));
    QCOMPARE(texts->cursorPosition(), 0);
}

QTEST_MAIN(TestTextPieces)
#include "test_text_pieces.moc"
