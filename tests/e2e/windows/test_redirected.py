"""z27.exe under wine with standard input and output redirected to plain files: lines
end with CR LF, the run-time error report too. An option's text that cannot be written
is a write error."""

import os
import re
import subprocess

import winz27
from winz27 import GameDir, run_redirected

REPORT = re.compile(rb"(\S[^\r\n]*) in module Z27      at address [0-9A-F]{4}:[0-9A-F]{4}\r\n")


class LineEnds(winz27.WindowsTest):
    def test_printed_lines_end_with_cr_lf(self):
        with GameDir(["DEF.Z20", "ABC.Z20"]) as game:
            run = run_redirected(game.path, b"x\n1\n")
            self.assertEqual(run.returncode, 0)
            self.assertIn(b"\r\n", run.stdout)
            self.assertNotRegex(run.stdout, rb"[^\r]\n")
            self.assertRegex(run.stdout, rb"\r\n    1 - ABC         2 - DEF *\r\n")
            self.assertTrue(run.stdout.endswith(b"GOLF: active course ABC.Z27\r\n"))
            self.assertIn("ABC.Z27", game.files())

    def test_the_report_ends_with_cr_lf_and_has_no_key_prompt(self):
        with GameDir(["ABC.Z27", "ABC.Z20"]) as game:
            run = run_redirected(game.path)
            self.assertEqual(run.returncode, 0)
            self.assertRegex(run.stdout, rb"^\r\n\r\nFile already exists in module Z27 "
                                         rb"     at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$")

    def test_input_past_its_end_is_error_62(self):
        with GameDir(["ABC.Z20"]) as game:
            run = run_redirected(game.path, b"1")
            self.assertEqual(REPORT.findall(run.stdout), [b"Input past end of file"])

    def test_version_and_help(self):
        with GameDir([]) as game:
            self.assertEqual(run_redirected(game.path, args=["--version"]).stdout, b"Z27 2.2\r\n")
            self.assertIn(b"Usage", run_redirected(game.path, args=["--help"]).stdout)

    def test_a_text_that_cannot_be_written_is_a_write_error(self):
        # A full disk (/dev/full, which wine passes on as one) and a pipe without its
        # reader: one line on standard error, exit code 1.
        for option in ("--version", "/?"):
            for target in ("/dev/full", "a closed pipe"):
                with self.subTest(option=option, target=target), GameDir(["A.Z27"]) as game:
                    if target == "a closed pipe":
                        reader, output = os.pipe()
                        os.close(reader)
                    else:
                        output = os.open(target, os.O_WRONLY)
                    try:
                        run = subprocess.run([winz27.loader(), winz27.Z27, option], cwd=game.path,
                                             stdin=subprocess.DEVNULL, stdout=output,
                                             stderr=subprocess.PIPE, env=winz27.wine_env(),
                                             timeout=30, start_new_session=True)
                    finally:
                        os.close(output)
                    self.assertEqual(run.returncode, 1)
                    if target == "/dev/full":
                        self.assertEqual(run.stderr,
                                         b"z27: write error: No space left on device\r\n")
                    else:
                        self.assertRegex(run.stderr, rb"^z27: write error: [^\r\n]+\r\n$")
                    self.assertEqual(game.files(), ["A.Z27", "GOLF.BAT", "GOLF.EXE"])

    def test_slash_question_mark_is_help_naming_the_readme_and_renames_nothing(self):
        with GameDir(["DUNES.Z27", "PEBBLE.Z20"]) as game:
            before = game.files()
            help = run_redirected(game.path, args=["/?"])
            self.assertEqual((help.returncode, help.stderr), (0, b""))
            self.assertEqual(game.files(), before)
            lines = help.stdout.decode().split("\r\n")
            self.assertEqual(lines[0], "Usage: z27 [OPTION]")
            self.assertIn("  /?, --help     display this help and exit", lines)
            self.assertIn("Full documentation: README.txt, which comes with z27.exe.", lines)
            self.assertNotIn(b"manual page", help.stdout)
            self.assertNotRegex(help.stdout, rb"[^\r]\n")
            # --help gives the same text, and other arguments around /? change nothing.
            for args in (["--help"], ["PEBBLE", "/?"]):
                self.assertEqual(run_redirected(game.path, args=args).stdout, help.stdout, args)
            self.assertEqual(game.files(), before)

    def test_a_too_small_console_is_only_possible_with_a_console(self):
        # Without a console the screen is the model alone: the run goes on.
        with GameDir(["ABC.Z20"]) as game:
            run = run_redirected(game.path, b"1\n")
            self.assertEqual(run.stderr, b"")


if __name__ == "__main__":
    winz27.main()
