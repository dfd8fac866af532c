"""Choosing a course, activating it and starting the game, end to end."""

import os
import re
import shlex
import signal
import subprocess
import tempfile
import time

import z27e2e
from z27e2e import GOLF_SCRIPT as GOLF, GameDir, Terminal, course_names, run_redirected
from test_menu import PROMPT, expected_screen, menu_lines

REPORT = r"in module Z27      at address [0-9A-F]{4}:[0-9A-F]{4}"


def active(game):
    return [name for name in game.files() if name.upper().endswith(".Z27")]


class ChoiceRedirected(z27e2e.E2ETest):
    def test_valid_answers_choose_their_course(self):
        names = ["A.Z20", "B.Z20", "C.Z20", "D.Z20", "E.Z20"]
        cases = [(b"3\n", "C"), (b"  2  \n", "B"), (b"2.6\n", "C"), (b"2.5\n", "B"),
                 (b"3.5\n", "D"), (b"&H4\n", "D"), (b"5\r\n", "E"), (b"1\r", "A")]
        for answer, base in cases:
            with self.subTest(answer=answer), GameDir(names, game="GOLF") as game:
                result = run_redirected(game.path, stdin=answer)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(active(game), [base + ".Z27"])
                out = result.stdout.decode("latin-1")
                self.assertIn("GOLF: active course(s): %s.Z27" % base, out)

    def test_large_files_and_times_after_2038_are_courses_like_any(self):
        # 32-bit systems need 64-bit sizes and times for these: a sparse file of 3 GiB,
        # a course, the game and the directory dated 2040.
        late = 2208988800  # 2040-01-01
        with GameDir(["LATE.Z20"], game="GOLF") as game:
            with open(os.path.join(game.path, "BIG.Z27"), "wb") as big:
                big.truncate(3 << 30)
            for name in ("LATE.Z20", "GOLF", "."):
                os.utime(os.path.join(game.path, name), (late, late))
            for answer, base in ((b"1\n", "BIG"), (b"2\n", "LATE")):
                with self.subTest(answer=answer):
                    result = run_redirected(game.path, stdin=answer)
                    self.assertEqual(result.returncode, 0)
                    self.assertEqual(active(game), [base + ".Z27"])
                    out = result.stdout.decode("latin-1")
                    self.assertIn("GOLF: active course(s): %s.Z27" % base, out)
                    os.utime(game.path, (late, late))

    def test_invalid_answers_show_the_menu_again_and_rename_nothing(self):
        names = course_names(5)
        menu = "\n".join(menu_lines([n.split(".")[0] for n in names])) + "\n"
        for answer in (b"0", b"-2", b"abc", b"6", b"40000", b"1E400", b"2.5%", b"&H10000"):
            with self.subTest(answer=answer), GameDir(names, game="GOLF") as game:
                result = run_redirected(game.path, stdin=answer + b"\n")
                out = result.stdout.decode("latin-1")
                # menu, prompt and answer, then the menu again and the prompt below it
                self.assertTrue(out.startswith("\n" + menu + PROMPT + answer.decode() + "\n"
                                               + menu + PROMPT), out[:300])
                self.assertRegex(out, "Input past end of file " + REPORT + "\n$")
                self.assertEqual(game.files(), sorted(names + ["GOLF"]))

    def test_empty_answers_ask_again_without_the_menu(self):
        with GameDir(course_names(3), game="GOLF") as game:
            result = run_redirected(game.path, stdin=b"\n   \n2\n")
            out = result.stdout.decode("latin-1")
            self.assertEqual(out.count("Menu of available"), 1)
            self.assertEqual(out.count(PROMPT), 3)
            self.assertEqual(active(game), ["C0002.Z27"])

    def test_two_items_are_refused_with_redo_from_start(self):
        with GameDir(course_names(3), game="GOLF") as game:
            result = run_redirected(game.path, stdin=b"1,2\n3\n")
            out = result.stdout.decode("latin-1")
            self.assertIn(PROMPT + "1,2\n\nRedo from start\n" + PROMPT + "3\n", out)
            self.assertEqual(active(game), ["C0003.Z27"])

    def test_other_extensions_are_activated_too(self):
        for chosen in ("ABC.Z21", "X.Z2"):
            with self.subTest(chosen=chosen), GameDir([chosen, "Z.Z20"], game="GOLF") as game:
                run_redirected(game.path, stdin=b"1\n")
                self.assertEqual(active(game), [chosen.split(".")[0] + ".Z27"])

    def test_exactly_one_course_is_active_when_the_game_starts(self):
        with GameDir(["A.Z27", "B.Z20", "C.Z27"], game="GOLF") as game:
            game.write("GOLF", "#!/bin/sh\nls *.Z27 > seen\n", mode=0o755)
            result = run_redirected(game.path, stdin=b"2\n")
            self.assertEqual(result.returncode, 0)
            with open(os.path.join(game.path, "seen")) as f:
                self.assertEqual(f.read().split(), ["B.Z27"])

    def test_game_ending_badly_still_ends_normally_without_output(self):
        for script in ("exit 3", "kill -KILL $$"):
            with self.subTest(script=script), GameDir(["A.Z20"], game="GOLF") as game:
                game.write("GOLF", "#!/bin/sh\n" + script + "\n", mode=0o755)
                result = run_redirected(game.path, stdin=b"1\n")
                self.assertEqual(result.returncode, 0)
                self.assertTrue(result.stdout.decode().endswith(PROMPT + "1\n"))

    def test_missing_interpreter_is_an_illegal_function_call(self):
        with GameDir(["A.Z20"], game="GOLF") as game:
            result = run_redirected(game.path, stdin=b"1\n",
                                    env={"COMSPEC": "/nonexistent/command.com"})
            self.assertEqual(result.returncode, 0)
            self.assertRegex(result.stdout.decode(),
                             PROMPT + "1\n\nIllegal function call " + REPORT + "\n$")

    def test_interpreter_from_comspec_gets_dash_c_and_the_command(self):
        with GameDir(["A.Z20"], game="GOLF") as game:
            shell = game.write("myshell", '#!/bin/sh\necho "ARGS:$*" > args\n', mode=0o755)
            run_redirected(game.path, stdin=b"1\n", env={"COMSPEC": shell})
            with open(os.path.join(game.path, "args")) as f:
                self.assertEqual(f.read(), "ARGS:-c GOLF\n")

    def test_the_game_reads_the_line_after_an_answer_ended_by_cr_lf(self):
        # From a file and from a pipe that holds every byte already: the LF of the
        # answer's CR LF is no empty line for the game.
        answers = b"1\r\nPAR 3\r\n"
        for kind in ("file", "pipe"):
            with self.subTest(stdin=kind), GameDir(["A.Z20"], game="GOLF") as game:
                game.write("GOLF", '#!/bin/sh\nread line\necho "GOLF read [$line]" > seen\n',
                           mode=0o755)
                if kind == "file":
                    source = open(game.write("answers", ""), "wb+")
                    source.write(answers)
                    source.seek(0)
                    stdin = source.fileno()
                else:
                    stdin, writer = os.pipe()
                    os.write(writer, answers)
                    os.close(writer)
                try:
                    subprocess.run([z27e2e.Z27], cwd=game.path, stdin=stdin,
                                   capture_output=True, timeout=z27e2e.WAIT,
                                   start_new_session=True)
                finally:
                    source.close() if kind == "file" else os.close(stdin)
                with open(os.path.join(game.path, "seen"), "rb") as f:
                    self.assertEqual(f.read(), b"GOLF read [PAR 3\r]\n")
                self.assertEqual(active(game), ["A.Z27"])

    def test_a_game_directory_of_any_length_finds_its_game(self):
        # The game's directory lies deeper than any absolute path the system takes
        # (4,096 bytes); the interpreter still finds GOLF in it.
        top = tempfile.mkdtemp(prefix="z27-deep-")
        try:
            parts = ["d%03d%s" % (n, "x" * 200) for n in range(22)]
            fd = os.open(top, os.O_RDONLY)
            for part in parts:
                os.mkdir(part, dir_fd=fd)
                inner = os.open(part, os.O_RDONLY, dir_fd=fd)
                os.close(fd)
                fd = inner
            for name, text in (("GOLF", GOLF), ("A.Z20", "course\n")):
                out = os.open(name, os.O_WRONLY | os.O_CREAT, 0o755, dir_fd=fd)
                os.write(out, text.encode())
                os.close(out)
            os.close(fd)
            def enter():
                os.chdir(top)
                for part in parts:
                    os.chdir(part)

            result = subprocess.run([z27e2e.Z27], input=b"1\n", capture_output=True,
                                    preexec_fn=enter, timeout=z27e2e.WAIT,
                                    start_new_session=True)
            self.assertGreater(len(top) + sum(len(p) + 1 for p in parts), 4096)
            self.assertIn(b"GOLF: active course(s): A.Z27", result.stdout)
            self.assertNotIn(b"too long", result.stdout + result.stderr)
        finally:
            subprocess.run(["rm", "-rf", top])


class ChoiceInTerminal(z27e2e.E2ETest):
    def test_choice_runs_the_game_and_ends_with_the_terminal_as_it_was(self):
        names = course_names(5)
        with GameDir(names, game="GOLF") as game, Terminal(game.path) as term:
            term.wait_text(PROMPT.strip())
            term.type("3")
            term.keys("Enter")
            self.assertEqual(term.wait_exit(), 0)
            self.assertTrue(term.mode_restored())
            screen = term.screen()
            self.assertEqual(screen[7].rstrip(), "GOLF: active course(s): C0003.Z27")
            self.assertEqual(screen[8].strip(), "")
            self.assertEqual(active(game), ["C0003.Z27"])

    def test_invalid_answer_redraws_the_menu_with_the_prompt_below(self):
        names = course_names(5)
        rows, cursor = expected_screen([n.split(".")[0] for n in names])
        with GameDir(names, game="GOLF") as game, Terminal(game.path) as term:
            term.wait_text(PROMPT.strip())
            term.type("abc")
            term.keys("Enter")
            term.wait_for(lambda s: s[6] == PROMPT.ljust(80), "the redrawn prompt")
            term.wait_cursor(*cursor)
            self.assertEqual(term.screen()[:8], rows[:8])
            self.assertEqual(active(game), [])

    def test_enter_alone_writes_the_prompt_again_on_the_same_row(self):
        with GameDir(course_names(5), game="GOLF") as game, Terminal(game.path) as term:
            term.wait_text(PROMPT.strip())
            term.keys("Enter")
            term.wait_cursor(7, len(PROMPT) + 1)
            self.assertEqual(term.screen()[6], PROMPT.ljust(80))
            self.assertEqual(term.screen()[7].strip(), "")

    def test_two_items_give_redo_from_start_below_an_empty_row(self):
        with GameDir(course_names(5), game="GOLF") as game, Terminal(game.path) as term:
            term.wait_text(PROMPT.strip())
            term.type("1,2")
            term.keys("Enter")
            term.wait_cursor(10, len(PROMPT) + 1)
            screen = term.screen()
            self.assertEqual([row.rstrip() for row in screen[6:10]],
                             [PROMPT + "1,2", "", "Redo from start", PROMPT.rstrip()])
            self.assertEqual(screen[9], PROMPT.ljust(80))
            term.type("2")
            term.keys("Enter")
            self.assertEqual(term.wait_exit(), 0)
            self.assertEqual(active(game), ["C0002.Z27"])

    def test_prompt_on_the_last_scroll_row_moves_up_with_every_empty_answer(self):
        names = course_names(86)
        with GameDir(names, game="GOLF") as game, Terminal(game.path) as term:
            term.wait_for(lambda s: s[23].startswith(PROMPT), "the prompt on row 24")
            term.keys("Enter")
            term.wait_for(lambda s: s[22].startswith(PROMPT) and s[23].startswith(PROMPT),
                          "the prompt again on row 24")
            term.wait_cursor(24, len(PROMPT) + 1)

    def test_chosen_course_removed_while_the_menu_is_shown(self):
        with GameDir(["A.Z20", "B.Z20"], game="GOLF") as game, Terminal(game.path) as term:
            term.wait_text(PROMPT.strip())
            os.remove(os.path.join(game.path, "B.Z20"))
            term.type("2")
            term.keys("Enter")
            screen = term.wait_text("Hit any key to return to system")
            self.assertTrue(any(re.match("File not found " + REPORT, row) for row in screen))
            self.assertEqual(term.press_until_exit("x"), 0)
            self.assertTrue(term.mode_restored())
            self.assertEqual(game.files(), ["A.Z20", "GOLF"])

    def test_chosen_course_replaced_by_another_kind_of_entry_is_file_not_found(self):
        # The course goes while the answer is typed, and an entry of the same name in
        # another case takes its place: no ordinary file, nothing renamed.
        def directory(path):
            os.mkdir(path)

        def fifo(path):
            os.mkfifo(path)

        def dangling(path):
            os.symlink("NOWHERE", path)

        for make in (directory, fifo, dangling):
            with GameDir(["A.Z20", "B.Z20"], game="GOLF") as game, Terminal(game.path) as term:
                term.wait_text(PROMPT.strip())
                os.remove(os.path.join(game.path, "B.Z20"))
                make(os.path.join(game.path, "b.z20"))
                term.type("2")
                term.keys("Enter")
                screen = term.wait_text("Hit any key to return to system")
                self.assertTrue(any(re.match("File not found " + REPORT, row) for row in screen),
                                make.__name__)
                self.assertEqual(term.press_until_exit("x"), 0)
                self.assertEqual(game.files(), ["A.Z20", "GOLF", "b.z20"], make.__name__)

    def test_game_leaving_raw_mode_behind(self):
        with GameDir(["A.Z20"], game="GOLF") as game:
            game.write("GOLF", "#!/bin/sh\nstty raw -echo\n", mode=0o755)
            with Terminal(game.path) as term:
                term.wait_text(PROMPT.strip())
                term.type("1")
                term.keys("Enter")
                self.assertEqual(term.wait_exit(), 0)
                self.assertTrue(term.mode_restored())

    def start_game(self, game, term):
        """Chooses course 1 and waits, with a bound, until the game has started."""
        term.wait_text(PROMPT.strip())
        term.type("1")
        term.keys("Enter")
        started = os.path.join(game.path, "started")
        deadline = time.monotonic() + z27e2e.WAIT
        while not os.path.exists(started) and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertTrue(os.path.exists(started), "the game did not start")

    def test_ending_signals_while_the_game_runs_go_to_the_game(self):
        # Each is passed on to the game; the program takes the terminal back once the
        # game is over, restores it and ends by the signal, never stopped for SIGTTOU.
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGUSR1, signal.SIGALRM,
                    signal.SIGSEGV):
            name = signal.Signals(sig).name[3:]
            with self.subTest(signal=name), GameDir(["A.Z20"], game="GOLF") as game:
                game.write("GOLF", "#!/bin/sh\ntrap 'echo game got %s > got; exit 0' %s\n"
                                   "echo started > started\nwhile :; do sleep 0.05; done\n"
                           % (name, name), mode=0o755)
                with Terminal(game.path, command="ulimit -c 0; " + shlex.quote(z27e2e.Z27)) as term:
                    self.start_game(game, term)
                    os.kill(term.program_pid(), sig)
                    self.assertEqual(term.wait_exit(), 128 + sig)
                    self.assertTrue(term.mode_restored())
                    with open(os.path.join(game.path, "got")) as f:
                        self.assertEqual(f.read(), "game got %s\n" % name)

    def test_a_resize_while_the_game_runs_is_the_games(self):
        # What the game left on the screen stays after it: no redraw of the menu.
        with GameDir(["A.Z20"], game="GOLF") as game:
            game.write("GOLF", "#!/bin/sh\necho started > started\n"
                               "while [ ! -e resized ]; do sleep 0.02; done\n"
                               "echo the game says goodbye\n", mode=0o755)
            with Terminal(game.path) as term:
                self.start_game(game, term)
                term.resize(90, 30)
                term.wait_for(lambda s: len(s) == 30, "the new size")
                # The terminal tells its foreground, the game; the program hears of it too.
                os.kill(term.program_pid(), signal.SIGWINCH)
                game.write("resized")
                self.assertEqual(term.wait_exit(), 0)
                screen = term.screen()
                self.assertTrue(any("the game says goodbye" in row for row in screen), screen)
                self.assertTrue(any(row.startswith(PROMPT + "1") for row in screen), screen)

if __name__ == "__main__":
    z27e2e.main()
