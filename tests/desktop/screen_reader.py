#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the Kemlot developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game as a screen reader meets it: an AT-SPI client in a process of
its own reads the real game, played with the X server's own keys.

    screen_reader.py KEMLOT

Needs an X server in DISPLAY, xdotool, and a session bus (dbus-run-session).
The game runs in a folder of its own where "stat.stt" is a folder, so that
the end of the match brings up the failed-save message too. Prints a line a
check, and exits 1 where any failed."""

import os
import re
import shutil
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

from checks import check, failures, key, running_game


def pump(seconds):
    """Runs the client's event loop for a while, so that events arrive."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.01)


def wait_for(find, seconds=10.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = find()
        if found:
            return found
        pump(0.05)
    return None


def game_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "kemlot":
            return app
    return None


def windows(app):
    return [app.getChildAtIndex(i) for i in range(app.childCount) if app.getChildAtIndex(i) is not None]


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def descendants(node):
    out = []
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            out.append(child)
            out.extend(descendants(child))
    return out


def by_description(window, description):
    for node in descendants(window):
        if node.description == description:
            return node
    return None


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return None


def languages(node):
    """The stretches of a text and the language each carries, as a reader
    walks them: (start, end, language), "" where none is said."""
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    runs, offset = [], 0
    while offset < text.characterCount:
        attributes, start, end = text.getAttributeRun(offset, False)
        language = dict(a.split(":", 1) for a in attributes).get("language", "")
        runs.append((start, end, language))
        offset = max(end, offset + 1)
    return runs


def main():
    kemlot = sys.argv[1]
    root = tempfile.mkdtemp()
    folder = os.path.join(root, "game")
    os.makedirs(os.path.join(folder, "stat.stt"))  # the records cannot be saved there
    try:
        with running_game(kemlot, folder, root):
            run()
    finally:
        shutil.rmtree(root)
    return 1 if failures else 0


def read_the_tables(app, main_window):
    """The statistics and records windows, opened from the menu: each
    table says what it holds, and so does the group of Best and Lose, which
    shows no title."""
    for item, title, expected in (("Statistic", "Statistic", "The value each press caught"),
                                  ("Records", "Records", "Records: Best, Hard")):
        menu_item = next((n for n in descendants(main_window)
                          if n.getRole() == pyatspi.ROLE_MENU_ITEM and n.name == item), None)
        check(menu_item is not None, "the menu has its %s item" % item)
        if menu_item is None:
            continue
        menu_item.queryAction().doAction(0)
        window = wait_for(lambda: next((w for w in windows(app) if w.name == title and showing(w)), None))
        check(window is not None, "the %s window shows" % title)
        if window is None:
            continue
        tables = [n.name for n in descendants(window) if n.getRole() == pyatspi.ROLE_TABLE]
        check(tables == [expected], "the %s table says what it holds" % title, tables)
        if title == "Records":
            # The group that holds the Best and Lose buttons.
            holder = [n.name for n in descendants(window)
                      if sorted(c.name for c in descendants(n) if c.getRole() == pyatspi.ROLE_RADIO_BUTTON)
                      == ["Best", "Lose"]]
            check(holder == ["Best or Lose"], "the group of Best and Lose has a name", holder)
        key("Escape")
        wait_for(lambda: not showing(window), 5)


# Each title of the menu bar, the first item of its menu, and the titles to
# its left and right.
TITLES = {"Menu": ("Start", "Help", "View"), "View": ("Statistic", "Menu", "Help"), "Help": ("Help", "View", "Menu")}


def walk_from_each_title(main_window, tries=5):
    """Each title's show-menu action opens its menu for the keyboard, as F10
    does: Left and Right then go from menu to menu, and a listening reader
    is told the keyboard is on the menus' titles and items, never on the
    game window behind them; two Esc give the game window the keyboard
    back. Done a few times over each title."""
    focused = []

    def heard(event):
        try:
            if event.detail1:
                focused.append((event.source.getRole(), event.source.name))
        except Exception:
            pass

    bar = next((n for n in descendants(main_window) if n.getRole() == pyatspi.ROLE_MENU_BAR), None)
    check(bar is not None, "the game window has its menu bar")
    if bar is None:
        return
    titles = {t.name: t for t in (bar.getChildAtIndex(i) for i in range(bar.childCount)) if t is not None}
    check(sorted(titles) == sorted(TITLES), "the menu bar's titles", sorted(titles))
    pyatspi.Registry.registerEventListener(heard, "object:state-changed:focused")
    wrong = []
    try:
        for name, (first, left, right) in TITLES.items():
            if name not in titles:
                continue
            for attempt in range(tries):
                focused.clear()
                titles[name].queryAction().doAction(0)
                steps = [("show menu", name), ("Left", TITLES[left][0]), ("Right", first)]
                for step, lands_on in steps:
                    if step != "show menu":
                        key(step)
                    wait_for(lambda: any(role != pyatspi.ROLE_MENU_ITEM for role, _ in focused)
                             or focused and focused[-1] == (pyatspi.ROLE_MENU_ITEM, lands_on), 5)
                    pump(0.3)  # what a reader is told a moment later is heard too
                    told = list(focused)
                    focused.clear()
                    if not told or told[-1] != (pyatspi.ROLE_MENU_ITEM, lands_on) or any(
                            role != pyatspi.ROLE_MENU_ITEM for role, _ in told):
                        wrong.append((name, attempt, step, [(role.value_nick, n) for role, n in told]))
                        break  # the rest of this walk would start where the reader went wrong
                key("Escape")
                pump(0.3)
                key("Escape")
                back = wait_for(lambda: (pyatspi.ROLE_FRAME, "VUSK TOLMAR") in focused, 5)
                if not back:
                    wrong.append((name, attempt, "Esc, Esc", [(role.value_nick, n) for role, n in focused]))
    finally:
        pyatspi.Registry.deregisterEventListener(heard, "object:state-changed:focused")
    check(not wrong, "each title's show-menu action, then Left and Right, %d times: a reader is told of the "
          "menus' titles and items only, never of the game window" % tries, wrong)


def run():
    names_heard = []

    def heard(event):
        try:
            names_heard.append((event.source.description, event.source.name))
        except Exception:
            pass

    pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-name")

    app = wait_for(game_app, 15)
    check(app is not None, "the game is on the accessibility bus")
    if app is None:
        return
    # The splash plays for five seconds, then the game window takes the keyboard.
    main_window = wait_for(lambda: next((w for w in windows(app) if w.name == "VUSK TOLMAR" and showing(w)), None), 15)
    check(main_window is not None, "the game window shows")
    if main_window is None:
        return
    pump(5.5)  # the splash goes
    read_the_tables(app, main_window)
    walk_from_each_title(main_window)

    # The headings' Russian words before the first match, for the reader's voice.
    headings = sorted((n.name, languages(n)) for n in descendants(main_window) if n.name.startswith("Игрок"))
    check(headings == [("Игрок1", [(0, 6, "ru")]), ("Игрок2", [(0, 6, "ru")])],
          "the headings' Russian words say they are Russian", headings)

    key("ctrl+a")
    names = wait_for(lambda: next((w for w in windows(app) if w.name == "Names" and showing(w)), None))
    check(names is not None and names.getRole() == pyatspi.ROLE_DIALOG, "the names dialog is a dialog")
    if names is None:
        return
    fields = [n for n in descendants(names) if n.getRole() == pyatspi.ROLE_TEXT]
    heard_fields = sorted((f.name, text_of(f)) for f in fields)
    check(heard_fields == [("Player 1's name (Space)", "Player1"), ("Player 2's name (Enter)", "Player2")],
          "the name fields read their labels and their values", heard_fields)
    key("Return")
    pump(0.5)

    counter = by_description(main_window, "The running number")
    score1 = by_description(main_window, "Player 1's score")
    caught1 = by_description(main_window, "Player 1's last catch")
    check(None not in (counter, score1, caught1), "the numbers are there, each said what it is")
    if None in (counter, score1, caught1):
        return
    first = counter.name
    second = wait_for(lambda: counter.name if counter.name != first else None, 3)
    check(re.fullmatch(r"\d\d", first or "") is not None and re.fullmatch(r"\d\d", second or "") is not None,
          "the running number reads as its two digits", (first, second))
    check(first != second, "the running number a reader reads runs", (first, second))
    check(score1.name == "0" and caught1.name == "00", "a score and a catch read as numbers before a press",
          (score1.name, caught1.name))
    names_heard.clear()
    key("space")
    # The game may be slow (a sanitizer build): what a reader hears, it hears within seconds.
    wait_for(lambda: caught1.name != "00", 5)
    check(re.fullmatch(r"\d+", score1.name or "") is not None and score1.name == str(int(caught1.name)),
          "player 1's press reads as the number caught and the score", (score1.name, caught1.name))
    wait_for(lambda: ("Player 1's score", score1.name) in names_heard
             and len([d for d, _ in names_heard if d == "The running number"]) > 5, 5)
    running = [n for d, n in names_heard if d == "The running number"]
    check(len(running) > 5 and all(re.fullmatch(r"\d\d", n) for n in running),
          "a listening reader hears the running number change", running[:8])
    check(("Player 1's score", score1.name) in names_heard, "a listening reader hears the new score",
          [h for h in names_heard if h[0] != "The running number"])

    # The rest of the match; its end brings up the result and the message over it.
    key(*(["space"] * 9 + ["Return"] * 10))
    alerts = wait_for(lambda: [w for w in windows(app) if showing(w) and w.getRole() == pyatspi.ROLE_ALERT]
                      if len([w for w in windows(app) if showing(w) and w.getRole() == pyatspi.ROLE_ALERT]) >= 2
                      else None, 10) or []
    titles = sorted(w.name for w in alerts)
    check(titles == ["Records not saved", "Win"], "the result and the failed-save message are alerts", titles)
    for w in alerts:
        texts = " ".join(n.name for n in descendants(w) if n.getRole() == pyatspi.ROLE_LABEL)
        if w.name == "Win":
            check(texts.startswith("Победил"), "the result alert holds who won", texts)
            # "Победил Player1": the Russian word is Russian, the name the reader's own.
            result = next((n for n in descendants(w) if n.getRole() == pyatspi.ROLE_LABEL), None)
            runs = languages(result) if result is not None else None
            expected = ([(0, 7, "ru"), (7, len(result.name), "")] if result.name.startswith("Победил ")
                        else [(0, len(result.name), "ru")])
            check(runs == expected, "the result's Russian words say they are Russian", (result.name, runs))
        else:
            check("could not be saved" in texts and "Is a directory" in texts,
                  "the message alert holds what went wrong", texts)


if __name__ == "__main__":
    sys.exit(main())
