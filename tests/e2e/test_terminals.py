"""Terminals that lack a capability, report no size, or cannot address the cursor.

The descriptions are compiled at test time from the database's own entries with lines
taken away (infocmp -1 -x ENTRY, grep -v, tic -x -o DIR) and used through TERMINFO=DIR.
"""

import os
import re
import shlex
import shutil
import subprocess
import tempfile

import z27e2e
from z27e2e import GameDir, Terminal, course_names, need
from test_menu import PROMPT, expected_screen


class Descriptions:
    """A terminfo directory of descriptions made from database entries."""

    def __init__(self):
        need("infocmp", "tic")
        self.path = tempfile.mkdtemp(prefix="z27-terminfo-")

    def make(self, name, base, drop=(), add=()):
        """Compiles `name`: the entry `base` without the capabilities named in `drop`
        (numbers, strings and flags alike) and with the lines of `add`."""
        source = subprocess.run(["infocmp", "-1", "-x", base], capture_output=True,
                                text=True, check=True).stdout
        lines = [line for line in source.splitlines() if line and not line.startswith("#")]
        kept = [re.sub(r"^[^|,]*", name, lines[0], count=1)]
        for line in lines[1:]:
            capability = re.split(r"[=#@,]", line.strip(), maxsplit=1)[0]
            if capability not in drop:
                kept.append(line)
        kept += ["\t%s," % capability for capability in add]
        text = "\n".join(kept) + "\n"
        with tempfile.NamedTemporaryFile("w", suffix=".ti", delete=False) as f:
            f.write(text)
        try:
            subprocess.run(["tic", "-x", "-o", self.path, f.name], capture_output=True,
                           check=True)
        finally:
            os.unlink(f.name)
        return name

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.remove()


# Capabilities taken away from vt100 (and from xterm where vt100 lacks them).
REDUCTIONS = [
    ("z27-nocub", "vt100", ("cub", "cub1", "bs")),
    ("z27-nocuf", "vt100", ("cuf", "cuf1")),
    ("z27-nocud", "vt100", ("cud", "cud1")),
    ("z27-nohpa", "xterm", ("hpa", "vpa")),
    ("z27-nocsr", "vt100", ("csr",)),
    ("z27-noel", "vt100", ("ed", "el")),
    ("z27-onlycup", "vt100", ("cub", "cub1", "bs", "cuf", "cuf1", "cud", "cud1", "cuu",
                              "cuu1", "home")),
]


class WithoutACapability(z27e2e.E2ETest):
    def test_the_menu_and_the_answer_line_come_out_exact(self):
        # 100 courses scroll the menu; typing and moving back over the answer needs
        # moves to the left and to the right.
        names = course_names(100)
        rows, cursor = expected_screen([n.split(".")[0] for n in names], 24)
        with Descriptions() as descriptions:
            for name, base, drop in REDUCTIONS:
                with self.subTest(name=name):
                    descriptions.make(name, base, drop)
                    with GameDir(names) as game, \
                            Terminal(game.path, 80, 24, term=name,
                                     env={"TERMINFO": descriptions.path}) as term:
                        screen = term.wait_for(
                            lambda s: s[cursor[0] - 1].startswith(PROMPT), "the prompt")
                        term.wait_cursor(*cursor)
                        self.assertEqual(screen, rows)
                        term.type("12345")
                        term.wait_cursor(cursor[0], cursor[1] + 5)
                        term.keys("Left", "Left", "Left")
                        term.wait_cursor(cursor[0], cursor[1] + 2)
                        term.keys("Home")
                        term.wait_cursor(cursor[0], cursor[1])
                        term.keys("End")
                        term.wait_cursor(cursor[0], cursor[1] + 5)
                        screen = term.screen()
                        self.assertEqual(screen[cursor[0] - 1], (PROMPT + "12345").ljust(80))
                        self.assertEqual(screen[:cursor[0] - 1], rows[:cursor[0] - 1])

if __name__ == "__main__":
    z27e2e.main()
