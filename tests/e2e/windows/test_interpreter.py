"""z27.exe under wine starts the command interpreter that ComSpec names: a bare name is
found by the system's search for a program, quotes around the value are taken off, and
a ComSpec that names no program gives run-time error 5."""

import re

import winz27
from winz27 import GameDir, run_redirected

REPORT = re.compile(rb"(\S[^\r\n]*) in module Z27      at address [0-9A-F]{4}:[0-9A-F]{4}\r\n")


class ComSpec(winz27.WindowsTest):
    def test_a_bare_name_or_a_quoted_path_starts_the_interpreter(self):
        values = ["cmd.exe", "CMD", '"cmd.exe"', '"C:\\windows\\system32\\cmd.exe"',
                  "C:\\windows\\system32\\cmd.exe"]
        for value in values:
            with self.subTest(comspec=value), GameDir(["ABC.Z20"]) as game:
                run = run_redirected(game.path, b"1\n", comspec=value)
                self.assertEqual(run.returncode, 0)
                self.assertEqual(REPORT.findall(run.stdout), [])
                # The stand-in GOLF.BAT ran under the interpreter, after the activation.
                self.assertTrue(run.stdout.endswith(b"GOLF: active course ABC.Z27\r\n"))
                self.assertIn("ABC.Z27", game.files())

    def test_a_comspec_that_names_no_program_is_illegal_function_call(self):
        for value in ["NONESUCH.EXE", '"C:\\windows\\system32\\nonesuch.exe"']:
            with self.subTest(comspec=value), GameDir(["ABC.Z20"]) as game:
                run = run_redirected(game.path, b"1\n", comspec=value)
                self.assertEqual(REPORT.findall(run.stdout), [b"Illegal function call"])
                self.assertNotIn(b"GOLF:", run.stdout)


if __name__ == "__main__":
    winz27.main()
