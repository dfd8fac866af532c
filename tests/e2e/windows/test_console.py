"""z27.exe in the Windows console under wine: the menu, the answer line, the choice,
the launch of GOLF.BAT, the run-time error report with its key prompt, the break key,
the messages of a game directory without the game and of a window too small, and the
wait for a key after them in a window of the program's own."""

import os
import re
import tempfile
import time

import winz27
from winz27 import Console, GameDir

PROMPT = "Enter the number of the course you wish to play =>"
KEY_PROMPT = "Hit any key to return to system"
NO_GAME = ["", "No GOLF.EXE file was found, this program must be run in",
           "the directory that contains GOLF.EXE and the courses.", ""]
TOO_SMALL = "Z27 needs a terminal of at least 40 x 4 characters"
REPORT = r"in module Z27      at address [0-9A-F]{4}:[0-9A-F]{4}"


def rows(screen, count):
    return [row.rstrip() for row in screen[:count]]


class Menu(winz27.WindowsTest):
    def test_the_menu_lists_the_courses_and_waits_at_the_prompt(self):
        with GameDir(["DEF.Z20", "abc.z27", "GHI.Z21"]) as game, Console(game.path) as con:
            screen = con.wait_text(PROMPT)
            self.assertEqual(rows(screen, 7), [
                "              Z27.EXE; version 2.2, compiled with Brosca 4.0",
                "",
                "                       Menu of available ZAVO-27 Golf Courses",
                "    " + "~" * 76,
                "    1 - ABC         2 - DEF         3 - GHI",
                "",
                "      " + PROMPT,
            ])
            # The scan has made every course inactive, in upper case.
            self.assertEqual(game.files(), ["ABC.Z20", "DEF.Z20", "GHI.Z21", "GOLF.BAT", "GOLF.EXE"])
            con.wait_cursor(7, 58)
            self.assertTrue(con.cursor()[2])

    def test_a_narrow_window_gets_the_forty_column_screen(self):
        with GameDir(["ABC.Z20"]) as game, Console(game.path, width=50, height=10) as con:
            screen = con.wait_text("=>")
            self.assertTrue(any("1 - ABC" in row for row in screen))
            self.assertTrue(all(row[40:].strip() == "" for row in screen))


    def test_a_tall_window_is_drawn_whole(self):
        names = ["C%04d.Z20" % n for n in range(1, 101)]
        with GameDir(names) as game, Console(game.path, width=80, height=200) as con:
            screen = con.wait_text(PROMPT)
            self.assertEqual(screen[4].rstrip(), "    1 - C0001       2 - C0002       3 - C0003"
                                                 "       4 - C0004       5 - C0005")
            self.assertEqual(screen[23].rstrip(), "   96 - C0096      97 - C0097      98 - C0098"
                                                  "      99 - C0099     100 - C0100")
            self.assertEqual(screen[25].rstrip(), "      " + PROMPT)
            self.assertEqual(screen[199].strip(), "")


class AnswerLine(winz27.WindowsTest):
    def test_editing_keys_then_enter_launches_the_chosen_course(self):
        with GameDir(["ABC.Z20", "DEF.Z20", "GHI.Z20"]) as game, Console(game.path) as con:
            con.wait_text(PROMPT)
            con.type("12")
            con.home()
            con.keys("DC")  # Del: the 1 goes
            con.end()
            con.wait_for(lambda s: s[6].rstrip().endswith("=> 2"), "the edited answer")
            con.keys("Enter")
            screen = con.wait_text("GOLF: active course DEF.Z27")
            self.assertEqual(con.wait_exit(), 0)
            self.assertTrue(con.mode_restored())
            self.assertEqual(game.files(), ["ABC.Z20", "DEF.Z27", "GHI.Z20", "GOLF.BAT", "GOLF.EXE"])
            self.assertIn("      " + PROMPT + " 2", rows(screen, 8))

    def test_typed_characters_of_the_pc_set_show_as_their_glyphs(self):
        with GameDir(["ABC.Z20"]) as game, Console(game.path) as con:
            con.wait_text(PROMPT)
            con.type("\u00e9\u00c7\u2502")
            con.wait_for(lambda s: s[6].rstrip().endswith("=> \u00e9\u00c7\u2502"), "the glyphs")
            con.keys("C-c")
            con.wait_text("Hit any key to return to system")
            self.assertEqual(con.press_until_exit("x"), 0)

    def test_esc_erases_the_answer(self):
        with GameDir(["ABC.Z20", "DEF.Z20"]) as game, Console(game.path) as con:
            con.wait_text(PROMPT)
            con.type("77")
            con.wait_for(lambda s: s[6].rstrip().endswith("=> 77"), "the typed answer")
            con.esc()
            con.type("1")
            con.keys("Enter")
            con.wait_text("GOLF: active course ABC.Z27")
            self.assertEqual(con.wait_exit(), 0)

    def test_two_items_are_redone_and_a_wrong_number_shows_the_menu_again(self):
        with GameDir(["ABC.Z20", "DEF.Z20"]) as game, Console(game.path) as con:
            con.wait_text(PROMPT)
            con.type("1,2")
            con.keys("Enter")
            con.wait_text("Redo from start")
            con.type("9")
            con.keys("Enter")
            con.wait_for(lambda s: s[6].rstrip() == "      " + PROMPT, "the menu again")
            con.type("2")
            con.keys("Enter")
            con.wait_text("GOLF: active course DEF.Z27")
            self.assertEqual(con.wait_exit(), 0)


class Ends(winz27.WindowsTest):
    def test_ctrl_c_is_the_break_key(self):
        with GameDir(["ABC.Z20"]) as game, Console(game.path) as con:
            con.wait_text(PROMPT)
            con.type("4")
            # Under wine the pane keeps its signal keys: its Ctrl-C reaches the control
            # handler, which puts the break key into the input buffer, and the pane
            # drops the keys it holds unread; so the 4 must have arrived first.
            con.wait_for(lambda s: s[6].rstrip().endswith("=> 4"), "the typed answer")
            con.keys("C-c")
            screen = con.wait_text("Hit any key to return to system")
            self.assertTrue(any(row.rstrip().endswith("=> 4*Break*") for row in screen))
            self.assertEqual(con.press_until_exit("x"), 0)
            self.assertTrue(con.mode_restored())
            self.assertEqual(game.files(), ["ABC.Z20", "GOLF.BAT", "GOLF.EXE"])

    def test_ctrl_c_while_the_game_runs_is_the_games(self):
        bat = "@echo waiting\r\n@pause >nul\r\n@echo after pause\r\n"
        with GameDir(["ABC.Z20"], bat=bat) as game, Console(game.path) as con:
            con.wait_text(PROMPT)
            con.type("1")
            con.keys("Enter")
            con.wait_text("waiting")
            con.keys("C-c")
            # The game's interpreter ends; Z27 goes on to its own orderly end.
            self.assertEqual(con.wait_exit(), 0)
            self.assertFalse(any("*Break*" in row for row in con.screen()))
            self.assertTrue(con.mode_restored())
            self.assertEqual(game.files(), ["ABC.Z27", "GOLF.BAT", "GOLF.EXE"])

    def test_a_run_time_error_is_reported_with_the_key_prompt(self):
        with GameDir(["ABC.Z27", "ABC.Z20"]) as game, Console(game.path) as con:
            screen = con.wait_text("Hit any key to return to system")
            self.assertEqual([row.strip() for row in screen[:2]], ["", ""])
            self.assertRegex(screen[2], "^File already exists " + REPORT + " *$")
            self.assertEqual(screen[4].rstrip(), "Hit any key to return to system")
            self.assertEqual(con.press_until_exit("x"), 0)
            # Row 6; a key pressed after the end may have been echoed by the pane.
            self.assertEqual(con.cursor()[0], 6)
            self.assertEqual(game.files(), ["ABC.Z20", "ABC.Z27", "GOLF.BAT", "GOLF.EXE"])

    def test_without_the_game_the_message_and_nothing_renamed(self):
        # Through cmd /c the console is the command prompt's: no wait after the message.
        with GameDir(["A.Z27"], game=None) as game, Console(game.path, through_cmd=True) as con:
            self.assertEqual(con.wait_exit(), 0)
            self.assertEqual(rows(con.screen(), 5), NO_GAME + [""])
            self.assertEqual(game.files(), ["A.Z27"])

    def test_a_window_smaller_than_40_x_4_gets_the_message_alone(self):
        with GameDir(["ABC.Z27"]) as game, Console(game.path, width=39, height=10,
                                                   through_cmd=True) as con:
            self.assertEqual(con.wait_exit(), 0)
            text = "".join(row.rstrip() for row in con.screen())
            self.assertEqual(text, TOO_SMALL)
            self.assertEqual(game.files(), ["ABC.Z27", "GOLF.BAT", "GOLF.EXE"])

    def test_the_cursor_is_shown_again_at_the_end(self):
        with GameDir(["ABC.Z20"]) as game, Console(game.path) as con:
            con.wait_text(PROMPT)
            con.type("1")
            con.keys("Enter")
            self.assertEqual(con.wait_exit(), 0)
            self.assertTrue(con.cursor()[2])


class WindowOfItsOwn(winz27.WindowsTest):
    """Started directly, z27.exe is the only process of its console (as when started
    from Explorer, whose window closes the moment it ends): an end with a message waits
    for a key after it, with the key prompt. Started through cmd /c, it shares the
    console with the interpreter and ends at once."""

    # What ends with a message: the game directory, the pane's size, and the message's
    # text (its rows joined, without their trailing blanks).
    MESSAGES = [
        ("no game", dict(courses=["A.Z27"], game=None), (80, 25), "".join(NO_GAME)),
        ("a window too small", dict(courses=["ABC.Z27"]), (39, 10), TOO_SMALL),
    ]

    def test_started_alone_the_message_waits_for_a_key(self):
        for what, directory, (width, height), message in self.MESSAGES:
            with self.subTest(what), GameDir(**directory) as game:
                before = game.files()
                with Console(game.path, width=width, height=height) as con:
                    screen = con.wait_text(KEY_PROMPT)
                    prompt = next(n for n, row in enumerate(screen) if KEY_PROMPT in row)
                    self.assertEqual(screen[prompt].rstrip(), KEY_PROMPT)
                    self.assertEqual("".join(row.rstrip() for row in screen[:prompt]), message)
                    # The prompt is written before the wait: the program still runs.
                    self.assertFalse(con.ended())
                    self.assertEqual(con.press_until_exit("x"), 0)
                    self.assertEqual(con.cursor()[0], prompt + 2)
                    self.assertTrue(con.mode_restored())
                self.assertEqual(game.files(), before)

    def test_started_alone_a_message_into_a_file_is_not_waited_for(self):
        # A message that goes into a file is not in the window: no wait for it, and the
        # key prompt stays out of the file. The message of a window too small goes to
        # standard error, and is waited for in the window with standard output a file.
        no_game = dict(courses=["A.Z27"], game=None)
        too_small = dict(courses=["ABC.Z27"])
        cases = [
            ("no game, output a file", no_game, (80, 25), "stdout", False,
             "\r\n".join(NO_GAME + [""]).encode()),
            ("a window too small, error a file", too_small, (39, 10), "stderr", False,
             (TOO_SMALL + "\r\n").encode()),
            ("a window too small, output a file", too_small, (39, 10), "stdout", True, b""),
        ]
        for what, directory, (width, height), stream, waits, written in cases:
            with self.subTest(what), GameDir(**directory) as game, \
                    tempfile.TemporaryDirectory(prefix="z27-out-") as out:
                before = game.files()
                file = os.path.join(out, stream)
                with Console(game.path, width=width, height=height,
                             **{stream + "_file": file}) as con:
                    if waits:
                        screen = con.wait_text(KEY_PROMPT)
                        self.assertIn(TOO_SMALL, "".join(row.rstrip() for row in screen))
                        self.assertFalse(con.ended())
                        self.assertEqual(con.press_until_exit("x"), 0)
                    else:
                        self.assertEqual(con.wait_exit(), 0)
                        self.assertEqual("".join(row.rstrip() for row in con.screen()), "")
                    self.assertTrue(con.mode_restored())
                with open(file, "rb") as f:
                    self.assertEqual(f.read(), written)
                self.assertEqual(game.files(), before)

    def test_started_through_cmd_the_message_ends_at_once(self):
        for what, directory, (width, height), message in self.MESSAGES:
            with self.subTest(what), GameDir(**directory) as game, Console(
                    game.path, width=width, height=height, through_cmd=True) as con:
                self.assertEqual(con.wait_exit(), 0)
                screen = con.screen()
                self.assertFalse(any(KEY_PROMPT in row for row in screen))
                self.assertEqual("".join(row.rstrip() for row in screen), message)

    def test_the_return_from_the_game_needs_no_key(self):
        with GameDir(["ABC.Z20"]) as game, Console(game.path) as con:
            con.wait_text(PROMPT)
            con.type("1")
            con.keys("Enter")
            con.wait_text("GOLF: active course ABC.Z27")
            self.assertEqual(con.wait_exit(), 0)
            self.assertFalse(any(KEY_PROMPT in row for row in con.screen()))


if __name__ == "__main__":
    winz27.main()
