# SPDX-FileCopyrightText: 2026 the Kemlot developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the desktop checks share: their checks, the player's keys, and the
game run in folders of its own."""

import contextlib
import os
import signal
import subprocess

failures = []


def check(ok, what, seen=""):
    """Prints a line a check; a failed one says what was seen instead."""
    print(("ok: " if ok else "FAIL: ") + what + ("" if ok else "; seen: " + repr(seen)), flush=True)
    if not ok:
        failures.append(what)


def key(*keys, delay_ms=40):
    """Presses keys as the X server's own, one after the other."""
    subprocess.run(["xdotool", "key", "--delay", str(delay_ms), *keys], check=True)


@contextlib.contextmanager
def running_game(kemlot, folder, home, stderr=None):
    """The game in the folder while the block runs, heard by screen readers,
    with the user's folders (its state: results that wait for their records
    file) under home, so that no run leaves anything in the real user's.
    What the game prints on its stderr goes to the file given, if any."""
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    env.pop("QT_QPA_PLATFORM", None)
    for name in ("CONFIG", "DATA", "STATE", "CACHE"):
        env["XDG_%s_HOME" % name] = os.path.join(home, name.lower())
    game = subprocess.Popen([kemlot], cwd=folder, env=env, stderr=stderr)
    try:
        yield game
    finally:
        end(game)


def end(process):
    """Ends a process the check started: asks first, then makes sure."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
    process.wait()
