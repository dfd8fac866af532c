"""The course menu: exact screens in a real terminal and the redirected form."""

import os
import re

import z27e2e
from z27e2e import GameDir, Terminal, course_names, run_redirected

BANNER = " " * 14 + "Z27.EXE; version 2.2, compiled with Brosca 4.0"
TITLE = " " * 4 + " " * 19 + "Menu of available ZAVO-27 Golf Courses"
RULE = " " * 4 + "~" * 76
PROMPT = "      Enter the number of the course you wish to play => "


def cell(number, base):
    return "  " + ("%3d" % number) + " - " + base.ljust(8)[:8]


def menu_lines(bases):
    """The menu as lines of text, from the layout: banner, empty line, title, rule,
    rows of five cells, empty line."""
    lines = [BANNER, "", TITLE, RULE]
    for first in range(0, len(bases), 5):
        lines.append("".join(cell(first + k + 1, bases[first + k])
                             for k in range(min(5, len(bases) - first))))
    lines.append("")
    return lines


def expected_screen(bases, height=25, width=80):
    """The screen after the menu and the prompt: the lines scroll up once the prompt
    would fall below the last row of the scroll area."""
    lines = menu_lines(bases) + [PROMPT]
    scroll_rows = height - 1
    lines = lines[-scroll_rows:]
    rows = [line.ljust(width) for line in lines]
    rows += [" " * width] * (height - len(rows))
    return rows, (len(lines), len(PROMPT) + 1)


class MenuInTerminal(z27e2e.E2ETest):
    def check_menu(self, count, width=80, height=25):
        names = course_names(count)
        with GameDir(names) as game, Terminal(game.path, width, height) as term:
            rows, cursor = expected_screen([n.split(".")[0] for n in names], height)
            screen = term.wait_for(lambda s: s[cursor[0] - 1].startswith(PROMPT), "the prompt")
            term.wait_cursor(*cursor)
            for number, (got, want) in enumerate(zip(screen, rows), start=1):
                self.assertEqual(got[:80], want[:80], "%d courses, row %d" % (count, number))
            self.assertEqual(term.cursor(), (cursor[0], cursor[1], True))

    def test_menus_of_every_size_class(self):
        for count in (1, 5, 6, 12, 85, 90, 91, 95, 96, 100):
            with self.subTest(count=count):
                self.check_menu(count)

    def test_menu_on_a_terminal_of_24_rows(self):
        # 24 rows: the scroll area is rows 1 to 23 and the function-key line row 24.
        self.check_menu(90, height=24)

    def test_sorted_padded_names_and_extensions_hidden(self):
        names = ["B.Z20", "A1.Z20", "A.Z20", "AB.Z20", "ABCDEFGH.Z21", "X.Z2", "ACT.Z27"]
        with GameDir(names) as game, Terminal(game.path) as term:
            screen = term.wait_text(PROMPT.strip())
            self.assertEqual(screen[4], (cell(1, "A") + cell(2, "A1") + cell(3, "AB")
                                         + cell(4, "ABCDEFGH") + cell(5, "ACT")))
            self.assertEqual(screen[5], (cell(6, "B") + cell(7, "X")).ljust(80))


    def test_resize_draws_everything_again(self):
        names = course_names(12)
        rows, cursor = expected_screen([n.split(".")[0] for n in names])
        with GameDir(names) as game, Terminal(game.path) as term:
            term.wait_cursor(*cursor)
            # Something else scribbles over the screen; a change of size makes the
            # program draw all of it again.
            tty = os.readlink("/proc/%d/fd/1" % term.program_pid())
            with open(tty, "w") as f:
                f.write("\x1b[2;1Hscribble\x1b[10;30Hmore")
            term.wait_text("scribble")
            term.resize(90, 30)
            screen = term.wait_for(lambda s: "scribble" not in "".join(s), "the redraw")
            self.assertEqual([row[:80] for row in screen[:25]], rows)
            term.wait_cursor(*cursor)


class MenuRedirected(z27e2e.E2ETest):
    def test_redirected_menu_byte_for_byte(self):
        for count in (1, 5, 6, 12, 85, 90, 91, 95, 96, 100):
            with self.subTest(count=count):
                names = course_names(count)
                with GameDir(names) as game:
                    result = run_redirected(game.path, stdin=b"")
                    self.assertEqual(result.returncode, 0)
                    # The scan ends with an empty line, which the menu's clear takes
                    # off the screen but not out of the redirected output.
                    text = "\n" + "\n".join(menu_lines([n.split(".")[0] for n in names])) + "\n"
                    out = result.stdout.decode("latin-1")
                    self.assertTrue(out.startswith(text + PROMPT), out[:400])
                    rest = out[len(text + PROMPT):]
                    self.assertRegex(rest, r"^\nInput past end of file in module Z27      "
                                           r"at address [0-9A-F]{4}:[0-9A-F]{4}\n$")


if __name__ == "__main__":
    z27e2e.main()
