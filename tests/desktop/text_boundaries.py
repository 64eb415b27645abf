#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the Kemlot developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every text of the game a screen reader may read, asked as a reader asks
it: an AT-SPI client in a process of its own asks each text of the game
window (its headings), the splash, the names dialog, the help window and
the about window for the text at, before and after every offset from just
before the start to just past the end, by every boundary (character, word,
sentence, line), and must have each answer within a second; the game must
be idle after it. (Orca asks for the word at the end of a name field on
End, then Ctrl+Left, and past the end of the rules.)
Outside a text and at its ends the answers are the right pieces, a caret
or a selection set outside stays inside, and the game prints no warning
about any of it. The rules keep what a reader walks them by: a read-only
text whose caret moves are told, read line by line as they are drawn. No
client can change the rules or the about window's texts.

    text_boundaries.py KEMLOT

Needs an X server in DISPLAY, xdotool, and a session bus (dbus-run-session).
Prints a line a check, and exits 1 where any failed."""

import os
import shutil
import sys
import tempfile
import time

import pyatspi
from gi.repository import Atspi

from checks import check, failures, key, running_game
from screen_reader import descendants, game_app, pump, showing, wait_for, windows

BOUNDARIES = {
    "character": pyatspi.TEXT_BOUNDARY_CHAR,
    "word start": pyatspi.TEXT_BOUNDARY_WORD_START,
    "word end": pyatspi.TEXT_BOUNDARY_WORD_END,
    "sentence start": pyatspi.TEXT_BOUNDARY_SENTENCE_START,
    "sentence end": pyatspi.TEXT_BOUNDARY_SENTENCE_END,
    "line start": pyatspi.TEXT_BOUNDARY_LINE_START,
    "line end": pyatspi.TEXT_BOUNDARY_LINE_END,
}


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def ask_everything(field, what):
    """Every question of every boundary at every offset: the first that is
    not answered within the client's timeout, or None."""
    text = field.queryText()
    length = text.characterCount
    for name, boundary in BOUNDARIES.items():
        for ask in (text.getTextAtOffset, text.getTextBeforeOffset, text.getTextAfterOffset):
            for offset in range(-1, length + 2):
                try:
                    ask(offset, boundary)
                except Exception as error:  # no answer within the timeout
                    return "%s: %s, %s at offset %d of %d: %s" % (what, ask.__name__, name, offset, length, error)
    return None


class Printed:
    """What the game prints on its stderr, into a file; a check reads what
    came since it last looked."""

    def __init__(self, path):
        self.path, self.seen = path, 0

    def since(self):
        with open(self.path, "rb") as printed:
            printed.seek(self.seen)
            new = printed.read()
        self.seen += len(new)
        return new.decode("utf-8", errors="replace")


def ask_outside(field):
    """The questions a reader may ask past a text's ends, and at them: the
    pieces that are wrong there, and where a caret or a selection set
    outside the text lands."""
    text = field.queryText()
    length = text.characterCount
    whole = text.getText(0, -1)
    wrong = []

    def expect(asked, piece, expected):
        if piece != expected:
            wrong.append((asked, piece, expected))

    for name, boundary in BOUNDARIES.items():
        for ask in (text.getTextAtOffset, text.getTextBeforeOffset, text.getTextAfterOffset):
            for offset in (-1, length + 1):
                expect("%s(%d), %s" % (ask.__name__, offset, name), ask(offset, boundary)[0], "")
        expect("before the first, %s" % name, text.getTextBeforeOffset(0, boundary)[0], "")
        expect("after the last, %s" % name, text.getTextAfterOffset(length, boundary)[0], "")
    if length:
        char = pyatspi.TEXT_BOUNDARY_CHAR
        expect("the character at the end", text.getTextAtOffset(length, char)[0], "")
        expect("the character before the end", text.getTextBeforeOffset(length, char)[0], whole[-1])
        line = pyatspi.TEXT_BOUNDARY_LINE_START
        expect("the line at the end", text.getTextAtOffset(length, line)[0],
               text.getTextAtOffset(length - 1, line)[0])
    expect("the text to past its end", text.getText(0, length + 1), whole)
    expect("the text past its end", text.getText(length, length + 1), "")
    for offset in (-1, length + 1):
        text.getCharacterExtents(offset, pyatspi.DESKTOP_COORDS)

    caret = text.caretOffset
    landed = []  # (what was set, where it landed)
    for offset in (-1, length + 1):
        text.setCaretOffset(offset)
        landed.append(("caret at %d" % offset, [text.caretOffset]))
    text.addSelection(-1, length + 1)
    for index in range(text.getNSelections()):
        landed.append(("selection from -1 to %d" % (length + 1), list(text.getSelection(index))))
    text.removeSelection(0)
    text.setCaretOffset(max(caret, 0))
    outside = [(set_, at) for set_, at in landed if not all(0 <= offset <= length for offset in at)]
    return wrong, outside


def check_outside(field, what, printed):
    """Everything about a text, then its ends and past them: the right
    pieces, a caret and a selection that stay in the text, and not a word
    from the game about any of it. Whether every question was answered."""
    stuck = ask_everything(field, what)
    check(stuck is None, "every question about %s is answered within a second" % what, stuck)
    if stuck:
        return False
    wrong, outside = ask_outside(field)
    check(not wrong, "%s: no piece before the first or past the last, the ends' own at the ends" % what, wrong)
    check(not outside, "%s: a caret or a selection set outside the text stays in it" % what, outside)
    warned = printed.since().splitlines()
    check(not warned, "%s: the game prints nothing while it is asked" % what, warned[:3])
    return True


def text_fields(window):
    return [n for n in descendants(window) if "Text" in pyatspi.listInterfaces(n)]


def window_named(app, title):
    return wait_for(lambda: next((w for w in windows(app) if w.name == title and showing(w)), None))


def read_the_rules(rules):
    """The rules as a reader walks them with the arrows: a read-only text of
    many lines that tells each move of its caret, and whose lines are the
    lines drawn: one after the other from the start to the end, each holding
    the offset asked, its characters side by side, each line below the one
    before."""
    states = rules.getState()
    check(rules.getRole() == pyatspi.ROLE_TEXT and states.contains(pyatspi.STATE_READ_ONLY)
          and states.contains(pyatspi.STATE_MULTI_LINE) and not states.contains(pyatspi.STATE_EDITABLE),
          "the rules read as a read-only text of many lines", (rules.getRoleName(), states.getStates()))
    text = rules.queryText()
    moves = []

    def moved(event):
        if event.source == rules:
            moves.append(event.detail1)

    pyatspi.Registry.registerEventListener(moved, "object:text-caret-moved")
    try:
        key("Down")
        wait_for(lambda: moves, 5)
    finally:
        pyatspi.Registry.deregisterEventListener(moved, "object:text-caret-moved")
    caret = text.caretOffset
    line = text.getTextAtOffset(caret, pyatspi.TEXT_BOUNDARY_LINE_START)[0]
    check(moves[-1:] == [caret] and line.rstrip("\n") == "-" * 27,
          "Down: the caret's move is told, and the line there is the second", (moves, caret, line))

    length = text.characterCount
    whole = text.getText(0, -1)
    lines, offset = [], 0
    while offset < length:
        piece, start, end = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
        lines.append((offset, start, end, piece))
        offset = max(end, offset + 1)
    broken = [(asked, start, end) for (asked, start, end, piece), before in zip(lines, [(0, 0, 0, "")] + lines)
              if not start <= asked < end or start != before[2] or piece != whole[start:end]]
    check(lines and not broken and lines[-1][2] == length,
          "the rules' lines follow each other from the start to the end, each holding the offset asked", broken)
    drawn, above = [], None
    for _, start, end, piece in lines:
        places = [text.getCharacterExtents(at, pyatspi.DESKTOP_COORDS)[:2]
                  for at in range(start, end) if whole[at] != "\n"]
        xs, ys = [x for x, _ in places], {y for _, y in places}
        if len(ys) != 1 or xs != sorted(set(xs)) or (above is not None and min(ys) <= above):
            drawn.append((piece, places))
        above = max(ys) if ys else above
    check(not drawn, "each line of the rules is a line drawn: side by side, below the one before", drawn[:2])


def stays_as_it_is(field, what):
    """A read-only text, asked to take a word at its start: it stays as it is."""
    text = field.queryText()
    before = text.getText(0, -1)
    try:
        field.queryEditableText().insertText(0, "Changed ", len("Changed "))
    except NotImplementedError:
        pass  # nothing to change it by
    check(text.getText(0, -1) == before, "%s stays as it is when a client would change it" % what,
          text.getText(0, -1)[:40])


def main():
    kemlot = sys.argv[1]
    root = tempfile.mkdtemp()
    folder = os.path.join(root, "game")
    os.makedirs(folder)
    Atspi.set_timeout(1000, 1000)  # a reader waits a second for an answer
    try:
        with open(os.path.join(root, "printed"), "w") as printed, \
                running_game(kemlot, folder, root, stderr=printed) as game:
            run(game, Printed(printed.name))
        with open(os.path.join(root, "printed"), encoding="utf-8", errors="replace") as printed:
            sys.stdout.write(printed.read())  # for whoever reads the test's output, as before
    finally:
        shutil.rmtree(root)
    return 1 if failures else 0


def run(game, printed):
    app = wait_for(game_app, 15)
    check(app is not None, "the game is on the accessibility bus")
    if app is None:
        return
    main_window = window_named(app, "VUSK TOLMAR")
    check(main_window is not None, "the game window shows")
    if main_window is None:
        return
    splash = next((w for w in windows(app) if w.name == "Load"), None)
    printed.since()  # what it says as it starts
    for window, what in ((main_window, "the game window"), (splash, "the splash")):
        fields = text_fields(window) if window is not None else []
        check(bool(fields), "%s offers texts to read" % what)
        for field in fields:
            check_outside(field, "%s's %s" % (what, field.name), printed)
    pump(5.5)  # the splash goes

    key("ctrl+a")
    names = window_named(app, "Names")
    check(names is not None, "the names dialog shows")
    if names is None:
        return
    key("ctrl+a")
    key("A", "n", "n", "space", "M", "a", "r", "i", "e", delay_ms=20)  # words, a space between them
    fields = text_fields(names)
    check(len(fields) == 2, "the names dialog has its two fields", [f.name for f in fields])
    for field in fields:
        if not check_outside(field, field.name, printed):
            return
    first = fields[0].queryText()
    length = first.characterCount
    check(first.getText(0, -1) == "Ann Marie" and
          first.getTextAtOffset(length, pyatspi.TEXT_BOUNDARY_WORD_START)[0].strip() == "Marie",
          "at the end of the name, the word there is the name's last", first.getText(0, -1))
    key("Escape")

    key("F1")
    help_window = window_named(app, "Help (Vusk Tolmar)")
    check(help_window is not None, "the help window shows")
    rules = text_fields(help_window) if help_window else []
    check(len(rules) == 1, "the help window has its one text, the rules", [f.name for f in rules])
    for field in rules:
        read_the_rules(field)
        check_outside(field, "the help's text", printed)
        stays_as_it_is(field, "the help's text")
    key("Escape")

    about_item = next((n for n in descendants(main_window)
                       if n.getRole() == pyatspi.ROLE_MENU_ITEM and n.name == "About"), None)
    check(about_item is not None, "the menu has its About item")
    if about_item is not None:
        about_item.queryAction().doAction(0)
        about = wait_for(lambda: next((w for w in windows(app) if w.name.startswith("About") and showing(w)), None))
        check(about is not None, "the about window shows")
        for index, field in enumerate(text_fields(about) if about else []):
            check_outside(field, "the about window's text %d" % (index + 1), printed)
            stays_as_it_is(field, "the about window's text %d" % (index + 1))

    before = cpu_seconds(game.pid)
    time.sleep(2)
    busy = (cpu_seconds(game.pid) - before) / 2
    check(busy < 0.2, "the game is idle after all the questions (CPU %.0f %%)" % (busy * 100), busy)


if __name__ == "__main__":
    sys.exit(main())
