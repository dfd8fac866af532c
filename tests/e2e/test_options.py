"""The two options and the one version: --version prints the project's version, the
menu banner shows the same, --help in its usual shape; other arguments are ignored. A
text that cannot be written is a write error on standard error and exit code 1."""

import os
import re
import subprocess

import z27e2e
from z27e2e import GameDir, run_redirected

VERSION = os.environ.get("Z27_VERSION", "2.2")  # CTest passes the project's version


class Options(z27e2e.E2ETest):
    def test_version_is_the_project_version_and_the_banner_agrees(self):
        with GameDir(["PEBBLE.Z20"]) as game:
            result = run_redirected(game.path, args=["--version"])
            self.assertEqual((result.returncode, result.stdout, result.stderr),
                             (0, ("Z27 %s\n" % VERSION).encode(), b""))
            menu = run_redirected(game.path, stdin=b"9\r").stdout.decode("latin-1")
            banner = re.search(r"Z27\.EXE; version (\S+), compiled", menu)
            self.assertIsNotNone(banner, menu)
            self.assertEqual(banner.group(1), VERSION)
            self.assertEqual(game.files(), ["GOLF.EXE", "PEBBLE.Z20"])  # --version renamed nothing

    def test_help_in_the_usual_shape(self):
        with GameDir(["DUNES.Z27"]) as game:
            result = run_redirected(game.path, args=["--help"])
            self.assertEqual((result.returncode, result.stderr), (0, b""))
            lines = result.stdout.decode().split("\n")
            self.assertEqual(lines[0], "Usage: z27 [OPTION]")
            self.assertIn("      --help     display this help and exit", lines)
            self.assertIn("      --version  output version information and exit", lines)
            self.assertIn("Full documentation: the manual page z27(1) and the README.", lines)
            self.assertEqual(game.files(), ["DUNES.Z27", "GOLF.EXE"])  # nothing renamed

    def test_a_text_that_cannot_be_written_is_a_write_error(self):
        # A full disk (/dev/full takes no byte) and a pipe whose reader is gone, into
        # which a write raises SIGPIPE unless it is ignored (subprocess gives the
        # program the default action).
        if not os.path.exists("/dev/full"):
            self.skipTest("needs /dev/full, which this system lacks")
        for option in ("--help", "--version"):
            for target, reason in (("/dev/full", "No space left on device"),
                                   ("a closed pipe", "Broken pipe")):
                with self.subTest(option=option, target=target), GameDir(["A.Z27"]) as game:
                    if target == "a closed pipe":
                        reader, output = os.pipe()
                        os.close(reader)
                    else:
                        output = os.open(target, os.O_WRONLY)
                    try:
                        result = subprocess.run([z27e2e.Z27, option], cwd=game.path,
                                                stdin=subprocess.DEVNULL, stdout=output,
                                                stderr=subprocess.PIPE, timeout=z27e2e.WAIT)
                    finally:
                        os.close(output)
                    self.assertEqual((result.returncode, result.stderr),
                                     (1, ("z27: write error: %s\n" % reason).encode()))
                    self.assertEqual(game.files(), ["A.Z27", "GOLF.EXE"])  # nothing renamed

    def test_other_arguments_are_ignored_and_the_program_runs(self):
        # /? is the help option of Windows only.
        with GameDir(["DUNES.Z27", "PEBBLE.Z20"]) as game:
            result = run_redirected(game.path, stdin=b"2\r", args=["-h", "PEBBLE", "--x", "/?"])
            self.assertEqual(result.returncode, 0)
            self.assertIn(b"Menu of available ZAVO-27 Golf Courses", result.stdout)
            self.assertEqual(game.files(), ["DUNES.Z20", "GOLF.EXE", "PEBBLE.Z27"])


if __name__ == "__main__":
    z27e2e.main()
