#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the Kemlot developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game as Orca, the screen reader, says it: two real matches played with
the X server's own keys, one whose records are saved and one whose records
cannot be (its "stat.stt" is a folder).

    orca_speech.py KEMLOT
    orca_speech.py --beside-own KEMLOT

Orca allows one instance per user. Where the user's own already runs, Orca
refuses to start, and the check is skipped (exit 77) with Orca's own words;
the user's Orca is never replaced or ended. --beside-own checks that: it
starts an Orca as the user's own, runs the check beside it, and expects the
skip, with the user's Orca still running after it.

Needs an X server in DISPLAY, xdotool, a session bus (dbus-run-session), orca
and speech-dispatcher. Orca runs in English with folders of its own; its
speech server is a speech-dispatcher of this test's own, whose one voice
writes what reaches it into a file, so no sound device is needed. Prints a
line a check, and exits 1 where any failed."""

import contextlib
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

from checks import check, end, failures, key, running_game

# Who won, as the result says it.
RESULT = r"Победил(?: Player[12]|а Дружба!)"
# A press as it lands, as Orca says the game's announcement (a notification):
# whose, the value caught, the score, the presses left.
PRESS = r"^notification (Player[12]) caught (\d+), score (\d+), (\d+ presses|1 press|no presses) left\.$"


class Orca:
    """Orca and its speech server, each in folders of this test's own. The
    speech server's one voice writes each text that reaches it into a file,
    ended by a NUL: what the player would hear, in order."""

    def __init__(self, root):
        self.voice_file = os.path.join(root, "voice")
        home = {name: os.path.join(root, name) for name in ("config", "data", "cache", "runtime", "speech")}
        for folder in home.values():
            os.makedirs(folder, mode=0o700)
        os.makedirs(os.path.join(home["speech"], "modules"))
        with open(os.path.join(home["speech"], "speechd.conf"), "w") as conf:
            conf.write('AddModule "voice" "sd_generic" "voice.conf"\n'
                       'DefaultModule voice\n'
                       'AudioOutputMethod "alsa"\n'
                       'AudioALSADevice "null"\n')
        with open(os.path.join(home["speech"], "modules", "voice.conf"), "w") as conf:
            # Each text whole, as it came: cut and stripped only at the unit
            # separator, which no text holds (the module takes no empty list).
            conf.write("GenericExecuteSynth \"printf '%%s\\\\0' \\'$DATA\\' >> %s\"\n" % shlex.quote(self.voice_file))
            conf.write('GenericMaxChunkLength 100000\nGenericDelimiters "\x1f"\nGenericStripPunctChars "\x1f"\n'
                       'AddVoice "en" "male1" "plain"\nGenericLanguage "en" "en" "utf-8"\n')
        self.root, self.home = root, home
        self.env = dict(os.environ,
                        XDG_CONFIG_HOME=home["config"], XDG_DATA_HOME=home["data"],
                        XDG_CACHE_HOME=home["cache"], XDG_RUNTIME_DIR=home["runtime"],
                        GSETTINGS_BACKEND="memory", LC_ALL="C.UTF-8", LANGUAGE="")
        self.speech = self.orca = None

    def start(self):
        """Starts the speech server, then Orca once the server listens; tells
        whether Orca came up and spoke, and what Orca printed."""
        quiet = {"env": self.env, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
        self.speech = subprocess.Popen(
            ["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", self.home["speech"],
             "--log-dir", self.root], **quiet)
        socket = os.path.join(self.home["runtime"], "speech-dispatcher", "speechd.sock")
        if not self._wait(lambda: os.path.exists(socket), 10):
            return False, ""
        printed = os.path.join(self.root, "orca.out")
        with open(printed, "w") as out:
            self.orca = subprocess.Popen(["orca"], env=self.env, stdout=out, stderr=subprocess.STDOUT)
        self._wait(lambda: self.said() or self.orca.poll() is not None, 30)
        ready = self.orca.poll() is None and self.says(r"^Screen reader on", 0, 30) is not None
        with open(printed, encoding="utf-8", errors="replace") as out:
            return ready, out.read().strip()

    def refused(self):
        """Whether Orca ended by itself without a word spoken: it would not
        start, as when the user's own Orca runs."""
        return self.orca is not None and self.orca.poll() is not None and not self.said()

    @staticmethod
    def _wait(find, seconds):
        """What find gives first that is not empty, within the time; else
        what it gives at the end."""
        end_at = time.monotonic() + seconds
        while time.monotonic() < end_at:
            found = find()
            if found:
                return found
            time.sleep(0.1)
        return find()

    def said(self):
        """What Orca has said so far, a text an item, in order."""
        try:
            with open(self.voice_file, encoding="utf-8", errors="replace") as voice:
                return voice.read().split("\0")[:-1]
        except FileNotFoundError:
            return []

    def says(self, pattern, since=0, seconds=15):
        """Waits until Orca says something that matches, after its first
        `since` utterances; gives the utterance, or None."""
        return self._wait(lambda: next((s for s in self.said()[since:] if re.search(pattern, s)), None), seconds)

    def quiet(self, seconds=1.0, limit=10):
        """Waits until Orca has said nothing new for a while: it is done with
        what it was reading. A key Orca is too busy to look at in time
        reaches the program late, after the keys that followed it."""
        end_at = time.monotonic() + limit
        count, since = len(self.said()), time.monotonic()
        while time.monotonic() < end_at and time.monotonic() - since < seconds:
            time.sleep(0.1)
            if len(self.said()) != count:
                count, since = len(self.said()), time.monotonic()

    def close(self):
        for process in (self.orca, self.speech):
            if process is not None:
                end(process)


def play_match(orca, since):
    """Plays a whole match in the game that has just started: the names
    dialog first, then ten presses each. Orca says the start, then each
    press once as it lands, and never the running number."""
    shown = orca.says(r"^VUSK TOLMAR frame", since, 20)
    check(shown is not None, "Orca says the game window when it shows", orca.said()[since:])
    time.sleep(6)  # the splash plays for five seconds before the game window takes the keys
    start = len(orca.said())
    key("ctrl+a")
    names = orca.says(r"^Names dialog", start)
    field = orca.says(r"^Player 1's name \(Space\)", start)
    check(names is not None and field is not None,
          "Orca says the names dialog and its field by its label", orca.said()[start:])
    start = len(orca.said())
    key("Return")
    started = orca.says(r"^notification Match started: Player1 \(Space\) against Player2 \(Enter\)\.$", start, 5)
    check(started is not None, "Orca says the match's start and who plays with which key", orca.said()[start:])
    time.sleep(1)
    start = len(orca.said())
    key(*(["space"] * 10 + ["Return"] * 10), delay_ms=60)
    orca.says(RESULT + "|Records not saved", start, 10)
    heard = orca.said()[start:]
    check_presses(heard)
    # Until the result comes up Orca says the keys and the presses, nothing
    # else: nothing of the running number's steps.
    end = next((i for i, s in enumerate(heard) if s.startswith("alert ")), len(heard))
    others = [s for s in heard[:end] if s not in ("space ", "return ") and not re.match(PRESS, s)]
    check(not others, "during the match Orca says nothing but the keys and the presses", others)
    return heard


def check_presses(heard):
    """Each player's ten presses are heard once each, in order, each score
    the one before it plus the value caught (0 where it lands on 333)."""
    presses = [re.match(PRESS, s).groups() for s in heard if re.match(PRESS, s)]
    for player in ("Player1", "Player2"):
        own = [(int(caught), int(score), left) for who, caught, score, left in presses if who == player]
        expected_left = ["%d presses" % n for n in range(9, 1, -1)] + ["1 press", "no presses"]
        check([left for _, _, left in own] == expected_left,
              "Orca says each of %s's presses once, with the presses left" % player, heard)
        score, sums = 0, True
        for caught, said_score, _ in own:
            score = 0 if score + caught == 333 else score + caught
            sums = sums and said_score == score
        check(sums, "each of %s's presses says the value caught and the score it makes" % player, own)


SKIP = 77


@contextlib.contextmanager
def started_orca():
    """Orca and its speech server, in a folder of their own, while the block
    runs: the Orca, whether it came up and spoke, and what it printed."""
    root = tempfile.mkdtemp()
    orca = Orca(root)
    try:
        ready, printed = orca.start()
        yield orca, ready, printed
    finally:
        orca.close()
        shutil.rmtree(root)


def main():
    if sys.argv[1] == "--beside-own":
        return beside_own(sys.argv[2])
    kemlot = os.path.abspath(sys.argv[1])
    with started_orca() as (orca, ready, printed):
        if orca.refused():
            print("SKIP: Orca would not start beside another of this user's: " + printed)
            return SKIP
        check(ready, "Orca comes up and speaks", (orca.said(), printed))
        if ready:
            run(orca, kemlot, orca.root)
    return 1 if failures else 0


def beside_own(kemlot):
    """The check run while the user's own Orca runs: skipped with Orca's
    word, and the user's Orca untouched."""
    with started_orca() as (own, ready, printed):
        if own.refused():
            print("SKIP: an Orca of this user's runs already: " + printed)
            return SKIP
        check(ready, "the user's own Orca comes up", (own.said(), printed))
        if ready:
            beside = subprocess.run([sys.executable, os.path.abspath(__file__), kemlot],
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
            # Orca's own word, whatever its language: more than the check's own line.
            skipped = re.search(r"^SKIP: Orca would not start beside another of this user's: (\S.*)",
                                beside.stdout, re.M | re.S)
            check(beside.returncode == SKIP and skipped is not None,
                  "beside the user's own Orca the check is skipped with Orca's word", beside.stdout)
            check(own.orca.poll() is None, "the user's own Orca still runs after it")
    return 1 if failures else 0


def back_to_the_game(orca):
    """Esc closes the window in front once Orca is done reading it; the
    next keys wait until Orca is back in the game window, where they go,
    and has said what it says there."""
    orca.quiet()
    start = len(orca.said())
    key("Escape")
    orca.says(r"^VUSK TOLMAR frame", start, 5)
    orca.quiet()


def read_the_tables(orca):
    """Records and Statistic from the menu by its letters: Alt+V opens the
    menu View at its first item, the item's letter opens its window; Orca
    names each table, and the first Down reads its first row."""
    for letter, name, first_row in (("r", "Records: Best, Hard", ["1."]),
                                    ("s", "The value each press caught", ["1."])):
        start = len(orca.said())
        key("alt+v")
        opened = orca.says(r"^Statistic\.$", start, 5)
        check(opened is not None, "Alt+V opens the menu View: Orca says its first item", orca.said()[start:])
        start = len(orca.said())
        key(letter)
        named = orca.says(r"^%s\.$" % re.escape(name), start)
        check(named is not None, "View, %s: Orca names the table" % letter.upper(), orca.said()[start:])
        orca.says(r"^table with", start)
        time.sleep(0.5)
        row = len(orca.said())
        key("Down")
        orca.says(r".", row, 5)
        time.sleep(1)
        check(orca.said()[row:row + len(first_row)] == first_row,
              "View, %s: the first Down reads row 1" % letter.upper(), orca.said()[row:])
        if letter == "r":
            read_the_rows_below(orca)
        back_to_the_game(orca)


def read_the_rows_below(orca):
    """After one match the Best table holds two results; the eight places
    below them read as empty places, not as entries of a player "Unknown"."""
    rows = []
    for _ in range(2):
        orca.quiet(0.5)
        start = len(orca.said())
        key("Down")
        orca.says(r".", start, 5)
        orca.quiet(0.5)
        rows.append(orca.said()[start:])
    check(len(rows[0]) == 3 and rows[0][0] == "2." and re.fullmatch(r"Player[12]\.", rows[0][1]) is not None,
          "Records: row 2 reads as the result it holds", rows[0])
    check(rows[1] == ["3.", "empty place.", "no score."], "Records: row 3 reads as an empty place", rows[1])


def walk_the_rules(orca):
    """In the rules the arrows move a caret a line at a time, and Orca says
    the line it lands on: down to the third line, on, and back up."""
    orca.quiet()
    for arrow, line in (("Down", None), ("Down", "The purpose of game:"),
                        ("Down", "To collect a maximum quantity of points."), ("Up", "The purpose of game:")):
        start = len(orca.said())
        key(arrow)
        orca.says(r".", start, 5)
        orca.quiet(0.5)
        if line is not None:
            check(orca.said()[start:] == [line], "Help, %s: Orca says the line %r" % (arrow, line),
                  orca.said()[start:])


def read_help_and_about(orca):
    """F1, then About from the menu "?" (F10 opens the first menu, Esc
    closes it, Left goes round to "?", whose caption is no word: Orca says
    what it holds; Down opens it): Orca reads the rules and the program's
    name, version and makers."""
    start = len(orca.said())
    key("F1")
    rules = orca.says(r"(?s)The purpose of game:.*is nulled\.", start)
    check(rules is not None, "F1: Orca reads the rules, to the last", orca.said()[start:])
    walk_the_rules(orca)
    back_to_the_game(orca)
    start = len(orca.said())
    key("F10")
    check(orca.says(r"^Menu\.$", start, 5) is not None, "F10: Orca says the first menu", orca.said()[start:])
    # Esc leaves the menu bar with its title chosen; Left goes round to "?".
    time.sleep(0.5)
    key("Escape")
    time.sleep(0.5)
    start = len(orca.said())
    key("Left")
    check(orca.says(r"^Help\.$", start, 5) is not None, "the menu \"?\" is heard by what it holds, Help",
          orca.said()[start:])
    key("Down")  # opens it
    time.sleep(0.5)
    start = len(orca.said())
    key("a")
    heard = orca.says(r"(?s)Vusk Tolmar\s+version 1\.0\s+Made by:\s+\S.*Licence", start)
    check(heard is not None, "?, A: Orca reads the About window's name, version, makers and licence",
          orca.said()[start:])
    back_to_the_game(orca)


# F10, then the arrows from one open menu to the next: the item each lands
# on, as Orca says it ("?" reads as Help, and so does its first item).
MENU_WALKS = ((("Left", "Help"), ("Right", "Start"), ("Right", "Statistic")),
              (("Right", "Statistic"), ("Left", "Start"), ("Left", "Help")))


def walk_the_menu_bar(orca, tries=20):
    """F10 opens the first menu; Left and Right then go from one open menu
    to the next, and Orca says the first item of each, and nothing of the
    game window behind the menus; two Esc go back to the game. Done many
    times over, for a fault that shows now and then."""
    wrong = []
    for attempt in range(tries):
        orca.quiet(0.5)
        start = len(orca.said())
        key("F10")
        orca.says(r"^Menu\.$", start, 5)
        orca.quiet(0.5)
        if orca.said()[start:] != ["Menu."]:
            wrong.append((attempt, "F10", orca.said()[start:]))
        for arrow, item in MENU_WALKS[attempt % len(MENU_WALKS)]:
            start = len(orca.said())
            key(arrow)
            orca.says(r"^(%s|VUSK TOLMAR frame)\.$" % item, start, 5)
            # What comes a moment after the item (the game window, were it
            # told it has the keyboard) is heard too.
            orca.quiet(0.5)
            if orca.said()[start:] != [item + "."]:
                wrong.append((attempt, arrow, orca.said()[start:]))
                break  # the rest of this walk would hear where Orca went wrong
        key("Escape")
        time.sleep(0.3)
        start = len(orca.said())
        key("Escape")
        if orca.says(r"^VUSK TOLMAR frame", start, 5) is None:
            wrong.append((attempt, "Esc, Esc", orca.said()[start:]))
    check(not wrong, "F10, then Left and Right, %d times: Orca says the menu, then the item each arrow "
          "lands on, never the game window" % tries, (len({a for a, _, _ in wrong}), "tries wrong", wrong))


def stop_a_match(orca):
    """A match started and stopped by the keys (Ctrl+A, Enter, Space,
    Ctrl+S): Orca says its start, the press, and its stop with the scores."""
    start = len(orca.said())
    key("ctrl+a")
    orca.says(r"^Player 1's name \(Space\)", start)
    orca.quiet()
    start = len(orca.said())
    key("Return")
    started = orca.says(r"^notification Match started: Player1 \(Space\) against Player2 \(Enter\)\.$", start, 5)
    check(started is not None, "a new match: Orca says its start", orca.said()[start:])
    orca.quiet()
    start = len(orca.said())
    key("space")
    pressed = orca.says(PRESS, start, 5)
    check(pressed is not None and pressed.endswith("9 presses left."), "Orca says the one press",
          orca.said()[start:])
    score = re.match(PRESS, pressed).group(3) if pressed else None
    orca.quiet()
    start = len(orca.said())
    key("ctrl+s")
    stopped = orca.says(r"^notification Match stopped", start, 5)
    check(stopped == "notification Match stopped: Player1 %s, Player2 0." % score,
          "Ctrl+S: Orca says the stop and the scores", orca.said()[start:])


def run(orca, kemlot, root):
    home = os.path.join(root, "player")
    saved = os.path.join(root, "saved")
    os.mkdir(saved)
    start = len(orca.said())
    with running_game(kemlot, saved, home):
        heard = play_match(orca, start)
        result = orca.says(RESULT, start)
        check(result is not None, "at the end of a saved match Orca says who won", orca.said()[start:])
        scores = orca.says(r"^Player1 scored \d+; Player2 scored \d+\.$", start)
        check(scores is not None, "and both players' names and scores", orca.said()[start:])
        last = {m.group(1): m.group(3) for m in (re.match(PRESS, s) for s in heard) if m}
        check(scores == "Player1 scored %s; Player2 scored %s." % (last.get("Player1"), last.get("Player2")),
              "the scores the last presses said are the result's", (last, scores))
        time.sleep(1)  # the result lets no key act in its first moment
        start = len(orca.said())
        key("Return")
        orca.says(r"^VUSK TOLMAR frame", start, 5)
        time.sleep(0.5)
        read_help_and_about(orca)
        walk_the_menu_bar(orca)
        read_the_tables(orca)
        stop_a_match(orca)

    unsaved = os.path.join(root, "unsaved")
    os.makedirs(os.path.join(unsaved, "stat.stt"))
    start = len(orca.said())
    with running_game(kemlot, unsaved, home):
        play_match(orca, start)
        message = orca.says(r"could not be saved", start)
        check(message is not None and orca.says(r"Records not saved", start, 0) is not None,
              "when the records cannot be saved Orca says the message and its text", orca.said()[start:])
        # Return closes the message once it has the keys and its first half
        # second is over: a key before that was meant for the match.
        orca.says(r"^OK push button", orca.said().index(message) if message else start)
        time.sleep(1)
        told = [s for s in orca.said()[start:] if "could not be saved" in s]
        check(len(told) == 1, "Orca reads the message once", told)
        early = [s for s in orca.said()[start:] if re.search(RESULT, s)]
        check(not early, "the result waits behind the message, unread", early)
        start = len(orca.said())
        key("Return")
        result = orca.says(RESULT, start)
        check(result is not None, "once the message is gone Orca says who won", orca.said()[start:])
        orca.quiet()
        told = [s for s in orca.said()[start:] if re.search(RESULT + "|could not be saved", s)]
        check(told == [result], "then the result alone, once", orca.said()[start:])


if __name__ == "__main__":
    sys.exit(main())
