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
import time

import z27e2e
from z27e2e import GameDir, Terminal, course_names, need, run_redirected
from test_menu import PROMPT, expected_screen


class Gate:
    """A FIFO that a command waits on (`cat FIFO`) until the test opens it: the program
    starts only once the test has done what must come first."""

    def __init__(self):
        self.directory = tempfile.mkdtemp(prefix="z27-gate-")
        self.path = os.path.join(self.directory, "gate")
        os.mkfifo(self.path)

    def wait_command(self):
        return "cat %s >/dev/null; " % shlex.quote(self.path)

    def open(self):
        with open(self.path, "w") as f:
            f.write("go\n")

    def remove(self):
        shutil.rmtree(self.directory, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.remove()


def program(*words):
    return " ".join([shlex.quote(z27e2e.Z27)] + list(words))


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


class SizeOfZero(z27e2e.E2ETest):
    """A terminal whose window size is 0 x 0 (stty rows 0 cols 0) is laid out at LINES
    and COLUMNS, else at the description's lines# and cols#, else at 80 x 25."""

    def check(self, height, term, env, descriptions=None):
        names = course_names(100)  # the menu scrolls on fewer than 27 rows
        rows, cursor = expected_screen([n.split(".")[0] for n in names], height)
        full_env = dict(env)
        if descriptions:
            full_env["TERMINFO"] = descriptions.path
        with Gate() as gate, GameDir(names) as game, \
                Terminal(game.path, 80, height, term=term, env=full_env,
                         command=gate.wait_command() + "stty rows 0 cols 0; " + program()) \
                as term_:
            gate.open()
            screen = term_.wait_for(lambda s: s[cursor[0] - 1].startswith(PROMPT), "the prompt")
            term_.wait_cursor(*cursor)
            self.assertEqual(screen, rows)

    def test_the_description_gives_the_size(self):
        self.check(24, "vt100", {})

    def test_lines_and_columns_come_first(self):
        self.check(30, "vt100", {"LINES": "30", "COLUMNS": "80"})

    def test_without_either_the_size_is_80_by_25(self):
        with Descriptions() as descriptions:
            descriptions.make("z27-nolines", "vt100", ("lines", "cols"))
            self.check(25, "z27-nolines", {}, descriptions)


class KeypadTransmitMode(z27e2e.E2ETest):
    def flags(self, term):
        return term._tmux("display-message", "-p", "-t", "0",
                          "#{keypad_cursor_flag} #{keypad_flag}").stdout.split()

    def test_keypad_mode_while_the_program_runs_and_the_keys_still_work(self):
        names = course_names(15)
        rows, cursor = expected_screen([n.split(".")[0] for n in names])
        with GameDir(names, game="GOLF") as game, Terminal(game.path) as term:
            term.wait_cursor(*cursor)
            self.assertEqual(self.flags(term), ["1", "1"])
            # 15, Home, Del, Enter: the answer 5.
            term.type("15")
            term.keys("Home", "DC", "Enter")
            term.wait_text("GOLF: active course(s): C0005.Z27")
            self.assertEqual(term.wait_exit(), 0)
            self.assertEqual(self.flags(term), ["0", "0"])
            self.assertTrue(term.mode_restored())

    def test_keypad_mode_is_left_around_the_command(self):
        with GameDir(["A.Z20"], game="GOLF") as game, Terminal(game.path) as term:
            seen = os.path.join(game.path, "seen")
            # The game asks tmux for the flags of its own pane.
            game.write("GOLF", "#!/bin/sh\ntmux -S %s display-message -p -t 0 "
                       "'#{keypad_cursor_flag} #{keypad_flag}' > %s\n"
                       % (shlex.quote(term.socket), shlex.quote(seen)), mode=0o755)
            term.wait_text(PROMPT.strip())
            term.type("1")
            term.keys("Enter")
            self.assertEqual(term.wait_exit(), 0)
            with open(seen) as f:
                self.assertEqual(f.read().split(), ["0", "0"])
            self.assertEqual(self.flags(term), ["0", "0"])


class ApplicationKeypad(z27e2e.E2ETest):
    """In keypad-transmit mode the keypad sends SS3 forms, some of which the
    description names as other keys (kb2 is ESC O u on xterm, ESC O r on putty): typed
    on the keypad they are the digits all the same."""

    def test_keypad_digits_make_the_answer(self):
        cases = [("xterm", b"\x1bOu", "C0015.Z27"), ("putty", b"\x1bOr", "C0012.Z27")]
        for term_name, keypad, chosen in cases:
            with self.subTest(term=term_name), GameDir(course_names(15), game="GOLF") as game, \
                    Terminal(game.path, term=term_name) as term:
                term.wait_text(PROMPT.strip())
                term.type("1")
                term.send_bytes(keypad)
                term.keys("Enter")
                screen = term.wait_text("GOLF: active course(s): ")
                self.assertIn("GOLF: active course(s): %s " % chosen, "\n".join(screen))
                self.assertEqual(term.wait_exit(), 0)
                self.assertEqual([name for name in game.files() if name.endswith(".Z27")],
                                 [chosen])


class TypedAhead(z27e2e.E2ETest):
    def test_an_answer_and_enter_typed_before_the_start_are_taken(self):
        with Gate() as gate, GameDir(["A.Z20", "B.Z20"], game="GOLF") as game, \
                Terminal(game.path, command=gate.wait_command() + program()) as term:
            # The terminal is still in its own mode: it echoes, and turns CR into LF.
            term.type("2")
            term.keys("Enter")
            term.wait_for(lambda s: s[0].startswith("2") and s[1].strip() == "", "the echo")
            gate.open()
            term.wait_text("GOLF: active course(s): B.Z27")
            self.assertEqual(term.wait_exit(), 0)
            self.assertEqual(game.files(), ["A.Z20", "B.Z27", "GOLF"])


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def wait_for_held_write(pid):
    """Waits, with a bound, until the program waits to write to a terminal whose output
    is held (Linux shows the wait as do_sys_poll); goes on after the bound regardless."""
    deadline = time.monotonic() + z27e2e.WAIT
    while time.monotonic() < deadline:
        try:
            with open("/proc/%d/wchan" % pid) as f:
                if f.read().strip() == "do_sys_poll":
                    return
        except OSError:
            return
        time.sleep(0.02)


class LocaleOfOneByteEach(z27e2e.E2ETest):
    """A locale whose character set is ISO-8859-1 (made with localedef in a folder of
    the test's own), on a terminal that sends and shows that set: typed letters of the
    set that the PC character set has are typed, and shown as the set's bytes."""

    def test_latin1_letters_are_typed_and_shown(self):
        need("localedef")
        folder = tempfile.mkdtemp(prefix="z27-locale-")
        try:
            made = subprocess.run(["localedef", "-i", "en_US", "-f", "ISO-8859-1",
                                   os.path.join(folder, "xx_XX.ISO-8859-1")],
                                  capture_output=True)
            if made.returncode != 0:
                raise z27e2e.ToolMissing("needs the locale sources of Debian's locales")
            self.check_typing(folder)
        finally:
            shutil.rmtree(folder)

    def check_typing(self, locales):
        output = os.path.join(locales, "sent")
        env = {"LOCPATH": locales, "LANG": "xx_XX.ISO-8859-1", "LC_ALL": "xx_XX.ISO-8859-1"}
        with GameDir(course_names(3), game="GOLF") as game, \
                Terminal(game.path, 80, 25, term="xterm", env=env) as term:
            term._tmux("pipe-pane", "-o", "-t", "0", "cat >" + shlex.quote(output))
            term.wait_for(lambda s: any(r.startswith(PROMPT) for r in s), "the prompt")
            term.send_bytes(b"a\xfc\xa3\xe9z")
            deadline = time.monotonic() + z27e2e.WAIT
            while b"a\xfc\xa3\xe9z" not in read_bytes(output):
                self.assertLess(time.monotonic(), deadline, "the typed text is not shown: %r"
                                % read_bytes(output)[-200:])
                time.sleep(0.02)
            term.keys("C-c")
            self.assertEqual(term.wait_exit(press="x"), 0)
            term._tmux("pipe-pane", "-t", "0")
            self.assertNotIn(b"\x07", read_bytes(output), "a beep")


class Teletype(z27e2e.E2ETest):
    """TERM=dumb: no cursor addressing, so standard input and output count as
    redirected: lines of text, the answer read as a line, no control sequences."""

    def test_the_menu_as_lines_and_the_answer_as_a_line(self):
        # dumb, and a hardcopy terminal (tty33), which the database's setup refuses.
        for term in ("dumb", "tty33"):
            with self.subTest(term=term):
                self.check_teletype(term)

    def check_teletype(self, term_name):
        names = course_names(12)
        with GameDir(names, game="GOLF") as game:
            redirected = run_redirected(game.path, stdin=b"").stdout.decode()
            lines = redirected[:redirected.index(PROMPT)].split("\n")[:-1]
            handle, output = tempfile.mkstemp(prefix="z27-teletype-")
            os.close(handle)
            try:
                with Gate() as gate, Terminal(game.path, 100, 30, term=term_name,
                                              command=gate.wait_command() + program()) as term:
                    term._tmux("pipe-pane", "-o", "-t", "0", "cat >" + shlex.quote(output))
                    gate.open()
                    screen = term.wait_for(lambda s: any(r.startswith(PROMPT) for r in s),
                                           "the prompt")
                    self.assertEqual([r.rstrip() for r in screen[:len(lines)]],
                                     [l.rstrip() for l in lines])
                    self.assertEqual(screen[len(lines)].rstrip(), PROMPT.rstrip())
                    term.type("3")
                    term.keys("Enter")
                    term.wait_text("GOLF: active course(s): C0003.Z27")
                    self.assertEqual(term.wait_exit(), 0)
                    self.assertTrue(term.mode_restored())
                    term._tmux("pipe-pane", "-t", "0")
                with open(output, "rb") as f:
                    sent = f.read()
                self.assertNotIn(b"\x1b", sent)  # no control sequence at all
                self.assertIn(b"\r\n", sent)  # the terminal's own line ends
            finally:
                if os.path.exists(output):
                    os.unlink(output)

    def test_the_interrupt_key_at_the_answer_is_the_break_key(self):
        # The shell around the program ignores the interrupt key, as a shell does.
        with GameDir(course_names(3), game="GOLF") as game, \
                Terminal(game.path, 80, 30, term="dumb",
                         command="trap '' INT; " + program()) as term:
            term.wait_for(lambda s: any(r.startswith(PROMPT) for r in s), "the prompt")
            term.type("12")
            term.keys("C-c")
            self.assertEqual(term.wait_exit(), 0)
            self.check_break(term, game)

    def test_the_interrupt_key_while_the_output_is_held_is_the_break_key(self):
        # Ctrl-S holds the output (the teletype keeps the terminal's flow control); an
        # invalid answer makes the program write the menu again, and the interrupt key
        # comes while that write waits.
        with GameDir(course_names(60), game="GOLF") as game, \
                Terminal(game.path, 80, 30, term="dumb",
                         command="trap '' INT; " + program()) as term:
            term.wait_for(lambda s: any(r.startswith(PROMPT) for r in s), "the prompt")
            term.keys("C-s")
            term.type("x")
            term.keys("Enter")
            wait_for_held_write(term.program_pid())
            term.keys("C-c")
            self.assertEqual(term.wait_exit(), 0)
            self.check_break(term, game, courses=60)

    def check_break(self, term, game, courses=3):
        """The end by the break key: "*Break*" on the prompt's line, and the cursor at
        the start of the next line, where the shell's prompt comes."""
        screen = term.screen()
        rows = [i for i, r in enumerate(screen)
                if r.startswith(PROMPT) and r.rstrip().endswith("*Break*")]
        self.assertTrue(rows, "\n".join(screen))
        self.assertEqual(term.cursor()[:2], (rows[-1] + 2, 1))
        self.assertTrue(term.mode_restored())
        self.assertEqual(game.files(), sorted(course_names(courses) + ["GOLF"]))

    def test_the_echoed_answer_is_shown_once(self):
        with GameDir(course_names(3), game="GOLF") as game, \
                Terminal(game.path, 80, 30, term="dumb") as term:
            screen = term.wait_for(lambda s: any(r.startswith(PROMPT) for r in s), "the prompt")
            row = next(i for i, r in enumerate(screen) if r.startswith(PROMPT))
            term.type("x")
            term.keys("Enter")
            # The menu again, below the answer's line: no second "x" between them.
            screen = term.wait_for(lambda s: sum(r.startswith(PROMPT) for r in s) == 2,
                                   "the prompt again")
            self.assertEqual(screen[row].rstrip(), PROMPT + "x")
            self.assertIn("Z27.EXE", screen[row + 1])
            term.type("2")
            term.keys("Enter")
            screen = term.wait_text("GOLF: active course(s): C0002.Z27")
            answer = max(i for i, r in enumerate(screen) if r.startswith(PROMPT))
            self.assertEqual(screen[answer].rstrip(), PROMPT + "2")
            self.assertTrue(screen[answer + 1].startswith("GOLF: active course(s)"))
            self.assertEqual(term.wait_exit(), 0)

    def test_a_narrow_teletype_gets_the_forty_column_lines(self):
        # The lines that redirected output gets in a terminal of the same width.
        names = course_names(12)
        with GameDir(names, game="GOLF") as game:
            handle, printed = tempfile.mkstemp(prefix="z27-teletype-")
            os.close(handle)
            try:
                with Terminal(game.path, 50, 30, term="xterm",
                              command=program() + " >" + shlex.quote(printed)) as term:
                    deadline = time.monotonic() + z27e2e.WAIT
                    while PROMPT not in open(printed).read():
                        self.assertLess(time.monotonic(), deadline, "no prompt printed")
                        time.sleep(0.02)
                    term.keys("C-c")
                    self.assertEqual(term.wait_exit(), 0)
                with open(printed) as f:
                    lines = f.read().split("\n")
            finally:
                os.unlink(printed)
            # In forty columns the banner does not fit behind column 15: a line of its own.
            self.assertEqual(lines[1].strip(), "")
            self.assertTrue(lines[2].startswith("Z27.EXE"))
            with Terminal(game.path, 50, 30, term="dumb") as term:
                screen = term.wait_text("Enter the number")
                self.assertEqual([r.rstrip() for r in screen[:4]],
                                 [l.rstrip() for l in lines[:4]])

if __name__ == "__main__":
    z27e2e.main()
