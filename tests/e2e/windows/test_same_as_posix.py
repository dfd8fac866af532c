"""The same answer files give z27.exe under wine and the POSIX program ($Z27_POSIX) the
same renames and the same output, CR LF apart; the same keys in tmux give the same
screens."""

import os
import time

import winz27
import z27e2e
from winz27 import Console, GameDir, run_redirected
from z27e2e import ToolMissing

# Course files of a game directory and the answers typed into it. Only cases whose
# outcome does not depend on the order in which the system lists the directory: that
# order is the system's own (which courses beyond a hundred are listed, which courses
# are renamed before a failure stops the scan).
CASES = [
    ("a valid choice", ["DEF.Z20", "abc.z27", "GHI.Z21"], b"2\n"),
    ("a choice with CR LF", ["DEF.Z20", "ABC.Z20"], b"1\r\n"),
    ("a choice ended by CR alone", ["DEF.Z20", "ABC.Z20"], b"2\r"),
    ("a wrong number, then a valid one", ["DEF.Z20", "ABC.Z20"], b"7\r\nx\r\n2\r\n"),
    ("two items are redone", ["DEF.Z20", "ABC.Z20"], b"1,2\n\"2\"\n"),
    ("editing characters in the answer", ["DEF.Z20", "ABC.Z20"], b"9\x08\x1b11\x08\n"),
    ("the input ends before a line end", ["ABC.Z20"], b"1"),
    ("no input at all", ["ABC.Z20"], b""),
    ("an active twin", ["ABC.Z27", "ABC.Z20"], b"1\n"),
    ("no courses", ["ABC.Z30"], b"1\n"),
    ("no game", None, b"1\n"),
    ("a full menu", ["C%04d.Z2%d" % (n, n % 8) for n in range(1, 101)], b"100\n"),
]

POSIX_GOLF = "#!/bin/sh\nfor f in *.Z27; do echo \"GOLF: active course $f\"; done\n"


def courses_and_contents(path):
    """The course files of a directory (every name but the game's), with contents."""
    found = {}
    for name in sorted(os.listdir(path)):
        if name.upper() == "GOLF" or name.upper().startswith("GOLF."):
            continue
        with open(os.path.join(path, name), "rb") as f:
            found[name] = f.read()
    return found


def make(courses, posix):
    if courses is None:
        game = GameDir(["A.Z27"], game=None)
    else:
        game = GameDir(courses)
    if posix and courses is not None:
        os.remove(os.path.join(game.path, "GOLF.BAT"))
        game.write("GOLF", POSIX_GOLF, mode=0o755)
    return game


POSIX_PROGRAM = winz27.POSIX


class SameAsPosix(winz27.WindowsTest):
    def setUp(self):
        if not POSIX_PROGRAM or not os.access(POSIX_PROGRAM, os.X_OK):
            raise ToolMissing("needs the POSIX build's z27 (Z27_POSIX), not given")

    def test_the_same_answers_give_the_same_renames_and_the_same_output(self):
        for name, courses, answers in CASES:
            with self.subTest(name):
                with make(courses, posix=False) as win, make(courses, posix=True) as posix:
                    on_windows = run_redirected(win.path, answers)
                    on_posix = run_redirected(posix.path, answers, program=POSIX_PROGRAM)
                    self.assertEqual(on_windows.returncode, on_posix.returncode, on_windows.stderr)
                    self.assertNotRegex(on_windows.stdout, rb"[^\r]\n")
                    self.assertEqual(on_windows.stdout.replace(b"\r\n", b"\n"), on_posix.stdout)
                    self.assertEqual(courses_and_contents(win.path), courses_and_contents(posix.path))


# Keys typed into a small window: an answer long enough to wrap and scroll the scroll
# area, editing over the wrap, the function-key line switched on and off, a wrong
# answer that shows the menu again. Each step is typed once the screen has settled.
SCREEN_STEPS = [
    ("type", "abcdefghijklmnopqrstuvwxyz0123"),
    ("type", "abcdefghijklmnopqrstuvwxyz0123"),
    ("type", "abcdefghijklmnopqrstuvwxyz0123"),
    ("keys", ["Left", "Left", "BSpace", "BSpace"]),
    ("keys", ["C-t"]),
    ("type", "XYZ"),
    ("keys", ["C-t"]),
    ("keys", ["Enter"]),
]

# Editing keys of the answer line, as tmux sends them (Home and End as CSI H and CSI F,
# which wine and the POSIX key decoder both take).
EDITING_STEPS = [
    ("type", "one two three"),
    ("keys", ["C-Left"]),
    ("keys", ["C-Left"]),
    ("keys", ["IC"]),
    ("type", "ZZ"),
    ("keys", ["Right", "Right"]),
    ("keys", ["DC"]),
    ("type", "\x1b[H"),
    ("keys", ["C-Right"]),
    ("keys", ["BSpace"]),
    ("type", "\x1b[F"),
    ("keys", ["Left", "Left", "Left"]),
    ("keys", ["C-End"]),
    ("keys", ["Up", "F1", "M-a"]),
    ("keys", ["Tab"]),
    ("type", "9"),
    ("keys", ["Escape"]),
    ("type", "2"),
]


def settle(term):
    """The screen once two looks in a row find it the same (at most a few seconds)."""
    deadline = time.monotonic() + z27e2e.WAIT
    last = None
    while True:
        time.sleep(0.2)
        rows = [row.rstrip() for row in term.screen()]
        if rows == last or time.monotonic() > deadline:
            return rows
        last = rows


def reach(term, want):
    """The screen once it shows `want`, or as it is when the bound is over."""
    deadline = time.monotonic() + z27e2e.WAIT
    while True:
        rows = [row.rstrip() for row in term.screen()]
        if rows == want or time.monotonic() > deadline:
            return rows
        time.sleep(0.05)


def drive(term, steps, expected=None):
    """The screen after the prompt and after each step. With `expected` (the screens of
    another run), each step waits, with a bound, until its expected screen shows."""
    def look(step):
        return reach(term, expected[step]) if expected else settle(term)

    term.wait_text("=>")
    screens = [look(0)]
    for step, (kind, what) in enumerate(steps, 1):
        if kind == "type":
            term.type(what)
        else:
            term.keys(*what)
        screens.append(look(step))
    return screens


class SameScreenAsPosix(winz27.WindowsTest):
    def setUp(self):
        if not POSIX_PROGRAM or not os.access(POSIX_PROGRAM, os.X_OK):
            raise ToolMissing("needs the POSIX build's z27 (Z27_POSIX), not given")

    def compare(self, names, steps, width=80, height=12):
        # The POSIX program first: its screens are what the Windows run waits for.
        with z27e2e.GameDir(names) as game, z27e2e.Terminal(
                game.path, width, height, command=POSIX_PROGRAM) as term:
            on_posix = drive(term, steps)
        with GameDir(names) as game, Console(game.path, width=width, height=height) as con:
            on_windows = drive(con, steps, on_posix)
        for step, (got, want) in enumerate(zip(on_windows, on_posix)):
            self.assertEqual(got, want, "after step %d %s" % (step, steps[step - 1] if step else ""))

    def test_the_same_keys_give_the_same_screens(self):
        self.compare(["C%04d.Z20" % n for n in range(1, 41)], SCREEN_STEPS)

    def test_the_same_editing_keys_give_the_same_answer_line(self):
        self.compare(["ABC.Z20", "DEF.Z20"], EDITING_STEPS, width=40, height=10)


if __name__ == "__main__":
    winz27.main()
