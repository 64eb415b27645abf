// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/AccessibleText.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>

namespace kemlot::ui {

namespace {

// The piece of text of a boundary's kind at, before or after an offset,
// from 0 to the text's length: [start, end), both -1 where there is none.
struct TextPiece
{
    int start = -1;
    int end = -1;
};
enum class Around { At, Before, After };

// The stretches of a text in a language of their own, for a reader's voice:
// words in Cyrillic are Russian ("ru"), the game's own ("Победил") and a
// name typed in the Russian code page alike, with the spaces between two
// of them; the rest is the reader's own language and carries none.
struct LanguageRun
{
    int start = 0; // [start, end)
    int end = 0;
    QString language;
};

// Where the pieces of a kind begin in a text of at least one character, and
// the text's end: strictly rising, so every walk over them ends. A line
// begins at the start and at each of the line starts given (those inside
// the text, in order); a paragraph after each line feed.
QList<int> boundariesOf(const QString &text, QAccessible::TextBoundaryType boundary,
                        const QList<int> &lineStarts)
{
    const int length = int(text.size());
    QList<int> at{0};
    switch (boundary) {
    case QAccessible::CharBoundary:
        for (int i = 1; i < length; ++i)
            if (!text[i].isLowSurrogate())
                at.append(i);
        break;
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary: {
        QTextBoundaryFinder finder(boundary == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                         : QTextBoundaryFinder::Sentence,
                                   text);
        // The finder's boundaries rise; after the text's end it gives -1.
        for (qsizetype next = finder.toNextBoundary(); next > 0 && next < length;
             next = finder.toNextBoundary())
            at.append(int(next));
        break;
    }
    case QAccessible::LineBoundary:
        for (const int start : lineStarts)
            if (start > at.last() && start < length)
                at.append(start);
        break;
    case QAccessible::ParagraphBoundary:
        for (int i = 1; i < length; ++i)
            if (text[i - 1] == QLatin1Char('\n'))
                at.append(i);
        break;
    default: // the whole
        break;
    }
    at.append(length);
    return at;
}

TextPiece pieceOfText(const QString &text, QAccessible::TextBoundaryType boundary, int offset, Around around,
                      const QList<int> &lineStarts)
{
    const int length = int(text.size());
    if (offset < 0 || offset > length || length == 0)
        return {};
    const QList<int> at = boundariesOf(text, boundary, lineStarts);
    // The piece the offset is in; at the end, the last one (a character:
    // none there).
    qsizetype piece = std::upper_bound(at.begin(), at.end(), offset) - at.begin() - 1;
    if (offset == length)
        piece = boundary == QAccessible::CharBoundary ? at.size() - 1 : at.size() - 2;
    if (around == Around::Before)
        --piece;
    else if (around == Around::After)
        ++piece;
    if (piece < 0 || piece + 1 >= at.size())
        return {};
    return {at[piece], at[piece + 1]};
}

QList<LanguageRun> languageRuns(const QString &text)
{
    const auto cyrillic = [](QChar c) { return c.isLetter() && c.script() == QChar::Script_Cyrillic; };
    QList<LanguageRun> runs;
    const int length = int(text.size());
    // The loop has no step of its own: a space moves start by one, a word moves it to the word's
    // end, which lies at least one further.
    for (int start = 0; start < length;) {
        if (text[start].isSpace()) {
            ++start;
            continue;
        }
        int end = start;
        while (end < length && !text[end].isSpace())
            ++end;
        // A word in Cyrillic: one with Cyrillic letters and no others.
        const QStringView word = QStringView(text).mid(start, end - start);
        // Digits and punctuation are not letters and don't count against a word: "Борис2" is
        // Russian, "12" is not, for want of a Cyrillic letter, and a word that mixes both
        // alphabets is not either.
        const bool russian =
            std::any_of(word.begin(), word.end(), cyrillic) &&
            std::none_of(word.begin(), word.end(), [&](QChar c) { return c.isLetter() && !cyrillic(c); });
        if (russian) {
            // Joins this word to the last run if nothing but spaces lies between. "Победил Борис"
            // gives the single run [0, 13). In "Победил Anna Борис" the gap holds "Anna", so there
            // are two runs, [0, 7) and [13, 18).
            if (!runs.isEmpty() &&
                QStringView(text).mid(runs.last().end, start - runs.last().end).trimmed().isEmpty())
                runs.last().end = end; // the spaces between two Russian words are Russian too
            else
                runs.append({start, end, QStringLiteral("ru")});
        }
        start = end;
    }
    return runs;
}

// The text attributes at an offset, as Qt's bridge passes them on: the
// language of the stretch the offset is in, and where that stretch begins
// and ends (between two stretches of a language: the gap).
QString attributesAt(const QString &text, int offset, int *startOffset, int *endOffset)
{
    const int length = int(text.size());
    // Outside the text there are no attributes, and the range is empty at the nearer end: with
    // length 5, offset 9 gives 5 and 5, offset -1 gives 0 and 0.
    if (offset < 0 || offset >= length) {
        *startOffset = *endOffset = std::clamp(offset, 0, length);
        return {};
    }
    // Follows the end of the last run passed. In "Победил Anna" the run is [0, 7); offset 9 passes
    // it, so the loop ends with gapStart at 7 and the answer is the stretch [7, 12) without a
    // language.
    int gapStart = 0;
    for (const LanguageRun &run : languageRuns(text)) {
        if (offset < run.start) {
            *startOffset = gapStart;
            *endOffset = run.start;
            return {};
        }
        if (offset < run.end) {
            *startOffset = run.start;
            *endOffset = run.end;
            // Attributes go out as name:value pairs, each closed by a semicolon, here
            // "language:ru;".
            return QStringLiteral("language:%1;").arg(run.language);
        }
        gapStart = run.end;
    }
    *startOffset = gapStart;
    *endOffset = length;
    return {};
}

// A widget's interface that offers its text to read: the questions about
// the text that its words answer, asked of the text as it is at the moment.
class TextAnswers : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    TextAnswers(QWidget *widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The text interface is the one addition here; a question for the editing interface goes
        // on to the base class.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    using QAccessibleWidget::text;
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = wholeText();
        const int start = std::clamp(startOffset, 0, int(all.size()));
        // A negative end means up to the end of the text. Clamping the start first keeps the end
        // from falling before it: text(4, 2) on a longer text gives an empty string.
        const int end = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, start, int(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(wholeText().size()); }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                         int *endOffset) const override
    {
        return piece(offset, boundary, Around::At, startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                             int *endOffset) const override
    {
        return piece(offset, boundary, Around::Before, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                            int *endOffset) const override
    {
        return piece(offset, boundary, Around::After, startOffset, endOffset);
    }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        return attributesAt(wholeText(), offset, startOffset, endOffset);
    }

protected:
    virtual QString wholeText() const = 0;
    // Where the lines begin, as the text is drawn; a text drawn on one line
    // need not say.
    virtual QList<int> lineStarts() const { return {}; }

private:
    QString piece(int offset, QAccessible::TextBoundaryType boundary, Around around, int *startOffset,
                  int *endOffset) const
    {
        const QString all = wholeText();
        const TextPiece found =
            pieceOfText(all, boundary, offset, around,
                        boundary == QAccessible::LineBoundary ? lineStarts() : QList<int>());
        *startOffset = found.start;
        *endOffset = found.end;
        return found.start < 0 ? QString() : all.mid(found.start, found.end - found.start);
    }
};

class AccessibleLineEdit : public TextAnswers, public QAccessibleEditableTextInterface
{
public:
    explicit AccessibleLineEdit(QLineEdit *edit)
        : TextAnswers(edit, QAccessible::EditableText)
    {}

    QLineEdit *edit() const { return static_cast<QLineEdit *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return TextAnswers::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return edit()->text();
        // A name set on the field comes first; without one, Qt's usual search for a name applies.
        if (kind == QAccessible::Name && !widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        return QAccessibleWidget::text(kind);
    }
    using TextAnswers::text;

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !edit()->isReadOnly();
        state.readOnly = edit()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    // The cursor and the selection, set within the text whatever a reader
    // asks (the field warns of a selection that starts outside it)
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override
    {
        edit()->setCursorPosition(std::clamp(position, 0, int(edit()->text().size())));
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && edit()->hasSelectedText()) {
            *startOffset = int(edit()->selectionStart());
            *endOffset = *startOffset + int(edit()->selectedText().size());
        }
    }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override { edit()->deselect(); }
    void setSelection(int, int startOffset, int endOffset) override { select(startOffset, endOffset); }

    // Where the characters are
    QRect characterRect(int offset) const override
    {
        const QString all = edit()->text();
        // The offset after the last character is valid too: it is the caret's place at the end. It
        // has no character to measure, so it gets a width of 1 below.
        const int at = std::clamp(offset, 0, int(all.size()));
        const QFontMetrics metrics = edit()->fontMetrics();
        const QRect inside = edit()->contentsRect();
        const int x = inside.x() + metrics.horizontalAdvance(all.left(at));
        const int width = at < all.size() ? metrics.horizontalAdvance(all.mid(at, 1)) : 1;
        return QRect(edit()->mapToGlobal(QPoint(x, inside.y())), QSize(width, inside.height()));
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    // The field scrolls to keep its cursor in view, so moving the cursor brings the end of the
    // substring into sight; the caret stays there.
    void scrollToSubstring(int, int endIndex) override { edit()->setCursorPosition(endIndex); }

    // Editing, as typing would: the field's validator and length hold.
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, {}); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        select(startOffset, endOffset);
        edit()->insert(text);
    }

protected:
    QString wholeText() const override { return edit()->text(); }

private:
    void select(int startOffset, int endOffset)
    {
        const int length = int(edit()->text().size());
        const int start = std::clamp(startOffset, 0, length);
        edit()->setSelection(start, std::clamp(endOffset, 0, length) - start);
    }
};

// Marks the labels that offer their text: offerText sets it, accessibleLabel looks for it, and
// labels without it keep Qt's own interface.
const char *const offersTextProperty = "kemlotOffersText";

// A label as Qt's own interface gives it, its text for its name, and its
// text to read, one line of plain text, with no caret and no selection.
class AccessibleLabel : public TextAnswers
{
public:
    explicit AccessibleLabel(QLabel *label)
        : TextAnswers(label, QAccessible::StaticText)
    {}

    QLabel *label() const { return static_cast<QLabel *>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        // An accessible name set on the label wins over its text.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return label()->text();
        return QAccessibleWidget::text(kind);
    }
    using TextAnswers::text;

    // The text interface demands the methods for caret and selection; here they report position 0
    // and no selection, and ignore requests to change either.
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    int selectionCount() const override { return 0; }
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}

    // Where the characters are: the line the label draws, placed as its
    // alignment places it.
    QRect characterRect(int offset) const override
    {
        const QString all = label()->text();
        const int at = std::clamp(offset, 0, int(all.size()));
        const QFontMetrics metrics = label()->fontMetrics();
        // The rectangle the text itself fills within the label. Text 40 wide, centred in a label
        // 100 wide, begins at 30, and the characters are measured from there.
        const QRect line = QStyle::alignedRect(label()->layoutDirection(), label()->alignment(),
                                               QSize(metrics.horizontalAdvance(all), metrics.height()),
                                               label()->contentsRect());
        const int x = line.x() + metrics.horizontalAdvance(all.left(at));
        const int width = at < all.size() ? metrics.horizontalAdvance(all.mid(at, 1)) : 1;
        return QRect(label()->mapToGlobal(QPoint(x, line.y())), QSize(width, line.height()));
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        // Tries the characters from the left through characterRect, so both methods agree on where
        // a character is. A point beside the text gives -1, as does an empty label.
        for (int at = 0; at < int(label()->text().size()); ++at)
            if (characterRect(at).contains(point))
                return at;
        return -1;
    }
    void scrollToSubstring(int, int) override {}

protected:
    QString wholeText() const override { return label()->text(); }
};

// A read-only text box of many lines, the rules in the help window or a
// box of the about window, read as a text with a caret, as Qt reads it, but
// answered for every offset: Qt's own interface hands a reader's offsets to
// the text's cursor unchecked, and one outside the text (the piece before
// the first, the character past the end) leaves the cursor where the caret
// is, answering from there. Its lines are the lines drawn, the ones the
// arrows walk; a box that wraps a long line gives its parts one by one.
template <class Box> class AccessibleTextBox : public TextAnswers
{
public:
    explicit AccessibleTextBox(Box *box)
        : TextAnswers(box, QAccessible::EditableText)
    {}

    Box *box() const { return static_cast<Box *>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return box()->toPlainText();
        return QAccessibleWidget::text(kind);
    }
    using TextAnswers::text;

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = box()->isReadOnly();
        state.editable = !box()->isReadOnly();
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    // The caret and the selection: the box's own, set within the text.
    int cursorPosition() const override { return box()->textCursor().position(); }
    void setCursorPosition(int position) override { select(position, position); }
    int selectionCount() const override { return box()->textCursor().hasSelection() ? 1 : 0; }
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        const QTextCursor cursor = box()->textCursor();
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && cursor.hasSelection()) {
            *startOffset = cursor.selectionStart();
            *endOffset = cursor.selectionEnd();
        }
    }
    void addSelection(int startOffset, int endOffset) override { select(startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            setCursorPosition(cursorPosition());
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            select(startOffset, endOffset);
    }

    // Where the characters are: as the box draws them, scrolled as it is.
    // A character is as wide as the step to the next one on its line; a
    // line's end, and the end of the text, one pixel.
    QRect characterRect(int offset) const override
    {
        const int at = std::clamp(offset, 0, characterCount());
        const QRect here = box()->cursorRect(cursorAt(at));
        const QRect next = box()->cursorRect(cursorAt(at + 1));
        const int width =
            next.top() == here.top() && next.left() > here.left() ? next.left() - here.left() : 1;
        return QRect(box()->viewport()->mapToGlobal(here.topLeft()), QSize(width, here.height()));
    }
    // The character at a point of the box, -1 outside it.
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint inside = box()->viewport()->mapFromGlobal(point);
        if (!box()->viewport()->rect().contains(inside))
            return -1;
        // The place nearest the point, which is after the character when
        // the point is on its right half.
        const int at = box()->cursorForPosition(inside).position();
        return at > 0 && characterRect(at - 1).contains(point) ? at - 1 : at;
    }
    // Scrolls the box until the piece is in view as far as it can, the
    // caret where it is.
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        QScrollBar *const bar = box()->verticalScrollBar();
        const int height = box()->viewport()->height();
        const auto top = [&] { return box()->cursorRect(cursorAt(startIndex)).top(); };
        const auto bottom = [&] { return box()->cursorRect(cursorAt(endIndex)).bottom(); };
        while (top() < 0 && bar->value() > bar->minimum())
            bar->setValue(bar->value() - 1);
        while (bottom() >= height && top() > 0 && bar->value() < bar->maximum())
            bar->setValue(bar->value() + 1);
    }

protected:
    QString wholeText() const override { return box()->toPlainText(); }
    QList<int> lineStarts() const override
    {
        QList<int> starts;
        const QTextDocument *document = box()->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            document->documentLayout()->blockBoundingRect(block); // lays the paragraph out if it is not yet
            starts.append(block.position());
            const QTextLayout *layout = block.layout();
            for (int line = 1; line < layout->lineCount(); ++line)
                starts.append(block.position() + layout->lineAt(line).textStart());
        }
        return starts;
    }

private:
    QTextCursor cursorAt(int offset) const
    {
        QTextCursor cursor(box()->document());
        cursor.setPosition(std::clamp(offset, 0, characterCount()));
        return cursor;
    }
    // The caret at the end, the selection from the anchor to it, both within the text.
    void select(int anchor, int end)
    {
        QTextCursor cursor = box()->textCursor();
        cursor.setPosition(std::clamp(anchor, 0, characterCount()));
        cursor.setPosition(std::clamp(end, 0, characterCount()), QTextCursor::KeepAnchor);
        box()->setTextCursor(cursor);
    }
};

} // namespace

void offerText(QLabel &label)
{
    // Set before the query below, which may make the interface through the factory at once.
    label.setProperty(offersTextProperty, true);
    // Qt makes a label's interface as soon as a reader listens and the form
    // sets its text: that one, without a text, gives way to this one.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(&label);
        made && !made->textInterface())
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

QAccessibleInterface *accessibleLabel(const QString &className, QObject *object)
{
    auto *label = qobject_cast<QLabel *>(object);
    // Qt asks the factories by class name, going up through the base classes, so a class derived
    // from QLabel is answered when its turn as "QLabel" comes. A label without the property gives
    // false here.
    if (className != QLatin1String("QLabel") || !label || !label->property(offersTextProperty).toBool())
        return nullptr;
    // QAccessible keeps the returned object in its cache and deletes it; nothing here holds on to
    // it.
    return new AccessibleLabel(label);
}

QAccessibleInterface *accessibleTextBox(const QString &className, QObject *object)
{
    if (className == QLatin1String("QTextEdit"))
        if (auto *box = qobject_cast<QTextEdit *>(object))
            return new AccessibleTextBox<QTextEdit>(box);
    if (className == QLatin1String("QPlainTextEdit"))
        if (auto *box = qobject_cast<QPlainTextEdit *>(object))
            return new AccessibleTextBox<QPlainTextEdit>(box);
    return nullptr;
}

QAccessibleInterface *accessibleLineEdit(const QString &className, QObject *object)
{
    auto *edit = qobject_cast<QLineEdit *>(object);
    // Unlike the labels, line edits need no mark: each one asked about under this class name gets
    // the interface.
    if (className != QLatin1String("QLineEdit") || !edit)
        return nullptr;
    return new AccessibleLineEdit(edit);
}

} // namespace kemlot::ui
