"""How every run ends: the discovery messages, run-time error reports, the break key,
signals, the terminal size check, and the terminal left as it was found."""

import os
import re
import shlex
import signal
import subprocess
import time

import z27e2e
from z27e2e import EMULATOR, GameDir, Terminal, course_names, run_redirected
from test_menu import PROMPT

REPORT = r"in module Z27      at address [0-9A-F]{4}:[0-9A-F]{4}"
NO_GAME = ["", "No GOLF.EXE file was found, this program must be run in",
           "the directory that contains GOLF.EXE and the courses.", ""]
NO_COURSES = ["No ZAVO-27 courses were found, this program must be run in",
              "the directory that contains the .Z20 or Z27 courses."]


class Messages(z27e2e.E2ETest):
    def test_no_game_in_a_terminal(self):
        with GameDir(["A.Z27"], game=None) as game, Terminal(game.path) as term:
            self.assertEqual(term.wait_exit(), 0)
            self.assertTrue(term.mode_restored())
            screen = term.screen()
            self.assertEqual([row.rstrip() for row in screen[:5]], NO_GAME + [""])
            self.assertEqual(term.cursor(), (5, 1, True))
            self.assertEqual(game.files(), ["A.Z27"])  # no course file touched

    def test_no_courses_in_a_terminal(self):
        with GameDir([]) as game, Terminal(game.path) as term:
            self.assertEqual(term.wait_exit(), 0)
            screen = term.screen()
            self.assertEqual([row.rstrip() for row in screen[:3]], NO_COURSES + [""])
            self.assertEqual(term.cursor(), (3, 1, True))

    def test_messages_redirected(self):
        with GameDir([], game=None) as game:
            result = run_redirected(game.path)
            self.assertEqual((result.returncode, result.stdout.decode()),
                             (0, "\n".join(NO_GAME) + "\n"))
        with GameDir([], game="GOLF.BAT") as game:
            result = run_redirected(game.path)
            self.assertEqual((result.returncode, result.stdout.decode()),
                             (0, "\n".join(NO_COURSES) + "\n"))

    def test_help_and_version(self):
        with GameDir([]) as game:
            self.assertEqual(run_redirected(game.path, args=["--version"]).stdout, b"Z27 2.2\n")
            result = run_redirected(game.path, args=["--help"])
            self.assertEqual(result.returncode, 0)
            self.assertIn(b"Usage", result.stdout)


class RunTimeErrors(z27e2e.E2ETest):
    def test_report_and_key_prompt_in_a_terminal(self):
        # ABC.Z27 cannot become ABC.Z20 while that exists. The scan has written its
        # empty line; the cursor stands at the start of row 2, which stays empty above
        # the report; then an empty row and the key prompt.
        with GameDir(["ABC.Z27", "ABC.Z20"]) as game, Terminal(game.path) as term:
            screen = term.wait_text("Hit any key to return to system")
            self.assertEqual([row.strip() for row in screen[:2]], ["", ""])
            self.assertRegex(screen[2], "^File already exists " + REPORT + " *$")
            self.assertEqual(screen[3].strip(), "")
            self.assertEqual(screen[4].rstrip(), "Hit any key to return to system")
            self.assertEqual(term.press_until_exit("x"), 0)
            self.assertTrue(term.mode_restored())
            self.assertEqual(term.cursor()[:2], (6, 1))
            self.assertEqual(game.files(), ["ABC.Z20", "ABC.Z27", "GOLF.EXE"])

    def test_report_redirected_has_no_key_prompt(self):
        with GameDir(["ABC.Z27", "ABC.Z20"]) as game:
            result = run_redirected(game.path)
            self.assertEqual(result.returncode, 0)
            # the scan's empty line, then the report's own line end before the report
            self.assertRegex(result.stdout.decode(), "^\n\nFile already exists " + REPORT + "\n$")

    def test_same_failure_same_place(self):
        outs = set()
        for _ in range(2):
            with GameDir(["ABC.Z27", "ABC.Z20"]) as game:
                outs.add(run_redirected(game.path).stdout)
        self.assertEqual(len(outs), 1)

    def test_only_standard_input_redirected_shows_the_report_without_prompt(self):
        with GameDir(["ABC.Z27", "ABC.Z20"]) as game:
            empty = game.write("empty.txt", "")
            with Terminal(game.path, stdin_file=empty) as term:
                self.assertEqual(term.wait_exit(), 0)
                screen = term.screen()
                self.assertRegex(screen[2], "^File already exists " + REPORT)
                self.assertFalse(any("Hit any key" in row for row in screen))

    def test_a_closed_standard_handle_behaves_as_dev_null(self):
        # The report of a refused deactivation, then the key prompt where the input is
        # the terminal.
        for closed, null in (("<&-", "</dev/null"), (">&-", ">/dev/null"),
                             ("2>&-", "2>/dev/null"), ("<&- >&-", "</dev/null >/dev/null")):
            with self.subTest(closed=closed):
                seen = []
                for form in (closed, null):
                    with GameDir(["ABC.Z27", "ABC.Z20"]) as game, \
                            Terminal(game.path, command=shlex.quote(z27e2e.Z27) + " " + form) \
                            as term:
                        # A key for the key prompt, only once it is shown.
                        ended = os.path.join(term.state, "rc")
                        term.wait_for(lambda rows: os.path.exists(ended) or
                                      any("Hit any key" in row for row in rows))
                        if not os.path.exists(ended):
                            self.assertEqual(term.press_until_exit("x"), 0, form)
                        self.assertEqual(term.wait_exit(), 0, form)
                        self.assertTrue(term.mode_restored(), form)
                        seen.append((term.screen(), term.cursor()))
                self.assertEqual(seen[0], seen[1])

    def test_closed_pipe_on_standard_output_is_ignored(self):
        with GameDir(course_names(100)) as game:
            proc = subprocess.Popen([z27e2e.Z27], cwd=game.path, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                    start_new_session=True)
            proc.stdout.close()
            self.assertEqual(proc.wait(timeout=z27e2e.WAIT), 0)


class BreakAndSignals(z27e2e.E2ETest):
    def test_ctrl_c_stops_with_break_after_the_typed_text(self):
        with GameDir(course_names(5)) as game, Terminal(game.path) as term:
            term.wait_text(PROMPT.strip())
            term.type("12")
            term.keys("C-c")
            screen = term.wait_text("Hit any key to return to system")
            self.assertEqual(screen[6].rstrip(), PROMPT + "12*Break*")
            self.assertEqual(screen[7].rstrip(), "Hit any key to return to system")
            self.assertEqual(term.press_until_exit("C-c"), 0)  # any key ends the wait, Ctrl-C too
            self.assertTrue(term.mode_restored())
            self.assertEqual(term.cursor(), (9, 1, True))
            self.assertEqual(game.files(), sorted(course_names(5) + ["GOLF.EXE"]))

    def test_terminating_signals_restore_the_terminal_and_end_by_the_signal(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGUSR1,
                    signal.SIGUSR2, signal.SIGALRM, signal.SIGPROF, signal.SIGRTMIN):
            with self.subTest(signal=sig), GameDir(course_names(3)) as game, \
                    Terminal(game.path) as term:
                if EMULATOR and sig == signal.SIGRTMIN:
                    self.skipTest("%s does not pass SIGRTMIN to the program" % EMULATOR)
                term.wait_text(PROMPT.strip())
                os.kill(term.program_pid(), sig)
                self.assertEqual(term.wait_exit(), 128 + sig)
                self.assertTrue(term.mode_restored())
                self.assertTrue(term.cursor()[2])  # the cursor is shown again


    def test_terminal_going_away_ends_the_program(self):
        with GameDir(course_names(3)) as game:
            term = Terminal(game.path)
            try:
                term.wait_text(PROMPT.strip())
                pid = term.program_pid()
            finally:
                term.close()  # the terminal hangs up
            deadline = time.monotonic() + z27e2e.WAIT
            while os.path.exists("/proc/%d" % pid) and time.monotonic() < deadline:
                with open("/proc/%d/stat" % pid) as f:
                    if f.read().split(") ")[1].startswith("Z"):
                        break  # ended, not yet reaped
                time.sleep(0.02)
            self.assertLess(time.monotonic(), deadline, "the program is still running")


def children(pid):
    with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
        return [int(child) for child in f.read().split()]


class JobControl(z27e2e.E2ETest):
    """The program suspended from outside in an interactive shell with job control, then
    brought back with fg."""

    def test_a_stop_gives_the_shell_its_terminal_and_fg_takes_it_back(self):
        z27e2e.need("bash")
        for sig in (signal.SIGTSTP, signal.SIGSTOP):
            with self.subTest(signal=signal.Signals(sig).name), \
                    GameDir(course_names(3), game="GOLF") as game, \
                    Terminal(game.path, command="PS1='$ ' bash --norc --noprofile -i") as term:
                self.check_stop_and_fg(game, term, sig)

    def check_stop_and_fg(self, game, term, sig):
        state = term.state
        term.wait_text("$")
        term.type("stty -g >%s/shell; clear; %s" % (state, shlex.quote(z27e2e.Z27)))
        term.keys("Enter")
        menu = term.wait_for(lambda s: s[6].startswith(PROMPT), "the menu")
        bash = children(term.pid())[0]
        deadline = time.monotonic() + z27e2e.WAIT
        while not children(bash):
            self.assertLess(time.monotonic(), deadline, "the program did not start")
            time.sleep(0.02)
        program = children(bash)[0]
        os.kill(program, sig)
        term.wait_text("Stopped")
        term.wait_for(lambda s: s[-1].startswith("$") or any(r == "$" + " " * (len(r) - 1)
                                                             for r in s), "the shell's prompt")
        term.type("stty -g >%s/stopped" % state)
        term.keys("Enter")
        stopped = os.path.join(state, "stopped")
        while not os.path.exists(stopped) or not open(stopped).read():
            self.assertLess(time.monotonic(), deadline + z27e2e.WAIT, "no stty")
            time.sleep(0.02)
        with open(os.path.join(state, "shell")) as f, open(stopped) as g:
            self.assertEqual(f.read(), g.read(), "the terminal in the shell's mode")
        if sig == signal.SIGTSTP:
            # Put back by the program itself (a SIGSTOP gives it no chance).
            self.assertEqual(term._tmux("display-message", "-p", "-t", "0",
                                        "#{keypad_flag}").stdout.strip(), "0")
            self.assertTrue(term.cursor()[2])
        term.type("fg")
        term.keys("Enter")
        # The whole screen drawn again, and the keys the program's again.
        screen = term.wait_for(lambda s: s[:7] == menu[:7], "the menu drawn again")
        self.assertEqual(screen, menu)
        term.type("2")
        term.keys("Enter")
        term.wait_text("GOLF: active course(s): C0002.Z27")


class TerminalSize(z27e2e.E2ETest):
    def test_too_small_terminal_gets_one_line_and_exit_code_0(self):
        with GameDir(course_names(3)) as game, Terminal(game.path, width=39, height=10) as term:
            self.assertEqual(term.wait_exit(), 0)
            screen = term.screen()
            self.assertEqual(screen[0].rstrip(),
                             "Z27 needs a terminal of at least 40 x 4 characters"[:39])
            self.assertTrue(term.mode_restored())

    def test_forty_columns_give_a_forty_column_screen(self):
        with GameDir(course_names(3)) as game, Terminal(game.path, width=60, height=25) as term:
            screen = term.wait_for(lambda s: any("Enter the number" in r for r in s), "prompt")
            # The banner does not fit behind column 15 of 40: it starts a new line.
            banner = "Z27.EXE; version 2.2, compiled with Brosca 4.0"
            self.assertEqual(screen[0].strip(), "")
            self.assertEqual(screen[1][:40], banner[:40])
            self.assertEqual(screen[2].rstrip(), banner[40:])
            self.assertTrue(all(row[40:].strip() == "" for row in screen))


if __name__ == "__main__":
    z27e2e.main()
