#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the Kemlot developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every text of the game a screen reader may read, asked as a reader asks
it: an AT-SPI client in a process of its own asks each text of the game
window (its headings), the splash, the names dialog, the help window and
the about window for the text at, before
and after every offset from 0 to its length, by every boundary (character,
word, sentence, line), and must have each answer within a second; the game
must be idle after it. (Orca asks for the word at the end of a name field
on End, then Ctrl+Left.)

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
            for offset in range(length + 1):
                try:
                    ask(offset, boundary)
                except Exception as error:  # no answer within the timeout
                    return "%s: %s, %s at offset %d of %d: %s" % (what, ask.__name__, name, offset, length, error)
    return None


def text_fields(window):
    return [n for n in descendants(window) if "Text" in pyatspi.listInterfaces(n)]


def window_named(app, title):
    return wait_for(lambda: next((w for w in windows(app) if w.name == title and showing(w)), None))


def main():
    kemlot = sys.argv[1]
    root = tempfile.mkdtemp()
    folder = os.path.join(root, "game")
    os.makedirs(folder)
    Atspi.set_timeout(1000, 1000)  # a reader waits a second for an answer
    try:
        with running_game(kemlot, folder, root) as game:
            run(game)
    finally:
        shutil.rmtree(root)
    return 1 if failures else 0


def run(game):
    app = wait_for(game_app, 15)
    check(app is not None, "the game is on the accessibility bus")
    if app is None:
        return
    main_window = window_named(app, "VUSK TOLMAR")
    check(main_window is not None, "the game window shows")
    if main_window is None:
        return
    splash = next((w for w in windows(app) if w.name == "Load"), None)
    for window, what in ((main_window, "the game window"), (splash, "the splash")):
        fields = text_fields(window) if window is not None else []
        check(bool(fields), "%s offers texts to read" % what)
        for field in fields:
            stuck = ask_everything(field, "%s: %s" % (what, field.name))
            check(stuck is None, "every question about %s's %s is answered within a second" % (what, field.name),
                  stuck)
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
        stuck = ask_everything(field, field.name)
        check(stuck is None, "every question about %s is answered within a second" % field.name, stuck)
        if stuck:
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
    for field in text_fields(help_window) if help_window else []:
        stuck = ask_everything(field, "the help")
        check(stuck is None, "every question about the help's text is answered within a second", stuck)
    key("Escape")

    about_item = next((n for n in descendants(main_window)
                       if n.getRole() == pyatspi.ROLE_MENU_ITEM and n.name == "About"), None)
    check(about_item is not None, "the menu has its About item")
    if about_item is not None:
        about_item.queryAction().doAction(0)
        about = wait_for(lambda: next((w for w in windows(app) if w.name.startswith("About") and showing(w)), None))
        check(about is not None, "the about window shows")
        for field in text_fields(about) if about else []:
            stuck = ask_everything(field, "the about window's text")
            check(stuck is None, "every question about the about window's texts is answered within a second", stuck)

    before = cpu_seconds(game.pid)
    time.sleep(2)
    busy = (cpu_seconds(game.pid) - before) / 2
    check(busy < 0.2, "the game is idle after all the questions (CPU %.0f %%)" % (busy * 100), busy)


if __name__ == "__main__":
    sys.exit(main())
