"""The game check, the course scan and the deactivating renames in real directories,
with standard input and output redirected (the run ends at the course prompt, since the
input ends at once)."""

import os
import re
import shutil
import tempfile
import unittest

import z27e2e
from z27e2e import GameDir, run_redirected

NO_GAME = ("\nNo GOLF.EXE file was found, this program must be run in\n"
           "the directory that contains GOLF.EXE and the courses.\n\n")
NO_COURSES = ("No ZAVO-27 courses were found, this program must be run in\n"
              "the directory that contains the .Z20 or Z27 courses.\n")
REPORT = re.compile(r"(\S[^\n]*) in module Z27      at address [0-9A-F]{4}:[0-9A-F]{4}\n")


def menu_bases(stdout):
    """The display names of the menu, in menu order."""
    return [m.group(2).rstrip() for m in re.finditer(r"\s+(\d+) - (.{1,8})", stdout)]


def error_text(stdout):
    found = REPORT.findall(stdout)
    return found[-1] if found else None


def contents(game):
    result = {}
    for name in os.listdir(game.path):
        full = os.path.join(game.path, name)
        if os.path.isfile(full) and not os.path.islink(full) and os.access(full, os.R_OK):
            with open(full) as f:
                result[name] = f.read()
    return result


def as_nobody():
    if os.geteuid() == 0:
        os.setgid(65534)
        os.setuid(65534)


def program_for_nobody(directory):
    """A copy of the program that any user can run, in `directory`: the build tree may
    lie where only its owner can reach."""
    os.chmod(directory, 0o755)
    copy = os.path.join(directory, "z27")
    shutil.copy(z27e2e.Z27, copy)
    os.chmod(copy, 0o755)
    return copy


class GameCheck(z27e2e.E2ETest):
    def test_without_the_game_only_the_message_and_nothing_renamed(self):
        for setup in ([], ["GOLFER.EXE"], ["GOLF/"], [".GOLF.EXE"]):
            with GameDir(["ABC.Z27"], game=None) as game:
                for name in setup:
                    if name.endswith("/"):
                        os.mkdir(os.path.join(game.path, name[:-1]))
                    else:
                        game.write(name)
                run = run_redirected(game.path)
                self.assertEqual(run.returncode, 0)
                self.assertEqual(run.stdout.decode(), NO_GAME, setup)
                self.assertIn("ABC.Z27", game.files())

    def test_the_game_under_another_extension_or_none(self):
        for name in ("GOLF.BAT", "GOLF", "golf.exe"):
            with GameDir(["ABC.Z20"], game=name) as game:
                out = run_redirected(game.path).stdout.decode()
                self.assertEqual(menu_bases(out), ["ABC"], name)


class Scan(z27e2e.E2ETest):
    def test_without_courses_the_message_and_nothing_renamed(self):
        with GameDir(["ABC.Z30", "K.Z"]) as game:
            os.mkdir(os.path.join(game.path, "DIR.Z27"))
            run = run_redirected(game.path)
            self.assertEqual(run.stdout.decode(), NO_COURSES)
            self.assertIn("DIR.Z27", game.files())

    def test_names_that_are_no_course_names_are_passed_over(self):
        names = ["LONGNAME9.Z20", "A B.Z20", "AB .Z20", "A.B.Z20", ".HID.Z27", "ABC.Z200",
                 "OK.Z20"]
        with GameDir(names) as game:
            out = run_redirected(game.path).stdout.decode()
            self.assertEqual(menu_bases(out), ["OK"])
            self.assertEqual(sorted(game.files()), sorted(names + ["GOLF.EXE"]))

    def test_lower_and_mixed_case_courses_are_listed_and_deactivated_in_upper_case(self):
        with GameDir(["abc.z27", "Def.Z20", "gHi.z21"]) as game:
            out = run_redirected(game.path).stdout.decode()
            self.assertEqual(menu_bases(out), ["ABC", "DEF", "GHI"])
            self.assertEqual(sorted(game.files()), ["ABC.Z20", "Def.Z20", "GOLF.EXE", "gHi.z21"])
            self.assertEqual(contents(game)["ABC.Z20"], "course abc.z27\n")

    def test_two_names_that_differ_only_in_case_are_one_course(self):
        with GameDir(["abc.z20", "ABC.Z20"]) as game:
            out = run_redirected(game.path).stdout.decode()
            self.assertEqual(menu_bases(out), ["ABC"])
            self.assertEqual(sorted(game.files()), ["ABC.Z20", "GOLF.EXE", "abc.z20"])

    def test_an_active_twin_stops_the_run_before_the_menu_and_nothing_is_replaced(self):
        for names in (["ABC.Z27", "abc.z27"], ["abc.z27", "DEF.Z20", "ABC.Z27"]):
            with GameDir(names) as game:
                before = contents(game)
                run = run_redirected(game.path, stdin=b"1\n")
                out = run.stdout.decode()
                self.assertEqual(run.returncode, 0)
                self.assertEqual(error_text(out), "File already exists")
                self.assertEqual(menu_bases(out), [])
                after = contents(game)
                self.assertEqual(sorted(after.values()), sorted(before.values()))
                self.assertEqual(after["abc.z27"], before["abc.z27"])
                self.assertEqual(after["ABC.Z20"], before["ABC.Z27"])

    def test_directories_links_and_unreadable_courses(self):
        with GameDir(["REAL.Z20", "LOCKED.Z27"]) as game:
            os.mkdir(os.path.join(game.path, "DIR.Z20"))
            os.symlink("REAL.Z20", os.path.join(game.path, "LINK.Z27"))
            os.symlink("NOWHERE", os.path.join(game.path, "DANGLE.Z27"))
            os.chmod(os.path.join(game.path, "LOCKED.Z27"), 0)
            out = run_redirected(game.path).stdout.decode()
            self.assertEqual(menu_bases(out), ["LINK", "LOCKED", "REAL"])
            files = game.files()
            self.assertIn("DIR.Z20", files)
            self.assertIn("DANGLE.Z27", files)  # never delivered, never renamed
            self.assertIn("LOCKED.Z20", files)
            self.assertTrue(os.path.islink(os.path.join(game.path, "LINK.Z20")))

    def test_a_link_whose_target_cannot_be_examined_stops_the_scan(self):
        # It may hide an active course: the scan stops with a device failure, before any
        # rename, instead of passing over it.
        import subprocess
        for reason in ("name too long", "no search right"):
            with self.subTest(reason=reason), GameDir(["A.Z27", "B.Z20"]) as game:
                os.chmod(game.path, 0o777)
                for name in game.files():
                    os.chmod(os.path.join(game.path, name), 0o777)
                if reason == "name too long":
                    os.symlink("N" * 300, os.path.join(game.path, "HIDDEN.Z27"))
                else:
                    os.mkdir(os.path.join(game.path, "locked"), 0o700)  # root's alone
                    game.write("locked/C.Z27", "course\n")
                    os.symlink("locked/C.Z27", os.path.join(game.path, "HIDDEN.Z27"))
                with tempfile.TemporaryDirectory() as bin_dir:
                    run = subprocess.run([program_for_nobody(bin_dir)], cwd=game.path,
                                         input=b"", capture_output=True, timeout=z27e2e.WAIT,
                                         start_new_session=True, preexec_fn=as_nobody)
                self.assertEqual(error_text(run.stdout.decode()), "Device I/O error")
                self.assertNotIn("Enter the number", run.stdout.decode())
                self.assertEqual(sorted(game.files()),
                                 ["A.Z27", "B.Z20", "GOLF.EXE", "HIDDEN.Z27"]
                                 + (["locked"] if reason == "no search right" else []))

    def test_an_active_course_whose_inactive_name_exists_stops_the_run(self):
        with GameDir(["ABC.Z27", "ABC.Z20", "A1.Z27", "Z9.Z27"]) as game:
            before = contents(game)
            run = run_redirected(game.path)
            self.assertEqual(run.returncode, 0)
            self.assertEqual(error_text(run.stdout.decode()), "File already exists")
            after = contents(game)
            self.assertEqual(after["ABC.Z27"], before["ABC.Z27"])
            self.assertEqual(after["ABC.Z20"], before["ABC.Z20"])
            # The other courses are renamed or untouched, each under one of its two names.
            for base in ("A1", "Z9"):
                self.assertEqual([n for n in after if n.startswith(base + ".")].__len__(), 1)
            self.assertEqual(sorted(after.values()), sorted(before.values()))

    def test_a_read_only_directory_is_permission_denied_and_nothing_changes(self):
        with GameDir(["ABC.Z27", "DEF.Z20"]) as game:
            os.chmod(game.path, 0o755)
            for name in game.files():
                os.chmod(os.path.join(game.path, name), 0o755)
            os.chmod(game.path, 0o555)
            import subprocess
            with tempfile.TemporaryDirectory() as bin_dir:
                run = subprocess.run([program_for_nobody(bin_dir)], cwd=game.path, input=b"",
                                     capture_output=True, timeout=z27e2e.WAIT,
                                     start_new_session=True, preexec_fn=as_nobody)
            os.chmod(game.path, 0o755)
            self.assertEqual(error_text(run.stdout.decode()), "Permission denied")
            self.assertEqual(sorted(game.files()), ["ABC.Z27", "DEF.Z20", "GOLF.EXE"])

    def test_more_than_a_hundred_courses_none_stays_active(self):
        names = ["C%04d.Z20" % n for n in range(1, 121)] + ["X%03d.Z27" % n for n in range(5)]
        with GameDir(names) as game:
            out = run_redirected(game.path).stdout.decode()
            self.assertEqual(len(menu_bases(out)), 100)
            self.assertFalse([n for n in game.files() if n.endswith(".Z27")])
            self.assertEqual(len(game.files()), len(names) + 1)


if __name__ == "__main__":
    z27e2e.main()
