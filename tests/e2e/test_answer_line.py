"""The answer line end to end: the keys that a real terminal sends, and redirected input."""

import os

import z27e2e
from z27e2e import GameDir, Terminal, course_names, run_redirected
from test_menu import PROMPT

ROW = 7  # with five courses the prompt stands on row 7
START = len(PROMPT) + 1  # the column of the answer's first character


def active(game):
    return [name for name in game.files() if name.upper().endswith(".Z27")]


class AnswerLineInTerminal(z27e2e.E2ETest):
    def answer_is(self, term, text, cursor_index):
        """Waits until the prompt row shows text after the prompt and the cursor stands
        on the character with cursor_index."""
        term.wait_for(lambda s: s[ROW - 1] == (PROMPT + text).ljust(80), repr(text))
        term.wait_cursor(ROW, START + cursor_index)

    def test_editing_keys(self):
        # (what to do, answer shown afterwards, cursor index)
        steps = [
            (("type", "1234"), "1234", 4),
            (("keys", "Home"), "1234", 0),
            (("type", "9"), "9234", 1),                 # overwrite mode
            (("keys", "End", "BSpace"), "923", 3),
            (("keys", "Left", "Left"), "923", 1),
            (("keys", "IC"), "923", 1),
            (("type", "5"), "9523", 2),                 # insert mode
            (("keys", "DC"), "953", 2),
            (("keys", "Right", "Right"), "953 ", 4),    # Right at the end types a blank
            (("keys", "C-Left"), "953 ", 0),
            (("keys", "C-Right"), "953 ", 4),
            (("keys", "Home", "Right", "C-End"), "9", 1),
            (("keys", "Tab"), "9       ", 8),
            (("keys", "Escape"), "", 0),
            (("type", "ab cd"), "ab cd", 5),
            (("keys", "C-Left", "BSpace"), "abcd", 2),
        ]
        with GameDir(course_names(5)) as game, Terminal(game.path) as term:
            term.wait_text(PROMPT.strip())
            for (kind, *what), text, cursor in steps:
                with self.subTest(step=what):
                    if kind == "type":
                        term.type(what[0])
                    else:
                        term.keys(*what)
                    self.answer_is(term, text, cursor)

    def test_keys_without_an_action_leave_the_answer_alone(self):
        with GameDir(course_names(5)) as game, Terminal(game.path) as term:
            term.wait_text(PROMPT.strip())
            term.type("12")
            term.keys("Up", "Down", "PPage", "NPage", "F1", "F12", "S-F1", "M-a", "C-Up")
            term.type("3")
            self.answer_is(term, "123", 3)

    def test_ctrl_t_shows_and_hides_the_function_key_line(self):
        labels = "".join(str(k).ljust(8) for k in range(1, 11))
        with GameDir(course_names(5)) as game, Terminal(game.path) as term:
            term.wait_text(PROMPT.strip())
            term.type("4")
            term.keys("C-t")
            term.wait_for(lambda s: s[24] == labels, "the function-key line")
            self.answer_is(term, "4", 1)
            term.keys("C-t")
            term.wait_for(lambda s: s[24].strip() == "", "the blank bottom row")
            self.answer_is(term, "4", 1)

    def test_a_long_answer_wraps_and_moves_back_over_the_row_start(self):
        text = "x" * 30
        with GameDir(course_names(5)) as game, Terminal(game.path) as term:
            term.wait_text(PROMPT.strip())
            term.type(text)
            term.wait_for(lambda s: s[ROW].startswith("x" * 7 + " "), "the wrapped answer")
            term.wait_cursor(ROW + 1, 8)
            term.keys("Home")
            term.wait_cursor(ROW, START)

    def test_pc_characters_typed_in_utf8_show_as_typed(self):
        with GameDir(course_names(5)) as game, Terminal(game.path) as term:
            term.wait_text(PROMPT.strip())
            term.type("é│")
            self.answer_is(term, "é│", 2)

    def test_the_whole_text_is_the_answer_wherever_the_cursor_is(self):
        with GameDir(course_names(5)) as game, Terminal(game.path) as term:
            term.wait_text(PROMPT.strip())
            term.type("9")
            term.keys("Escape")
            term.type("12")
            term.keys("Left", "BSpace", "Enter")
            # "2" is course 2
            self.assertEqual(term.wait_exit(), 0)
            self.assertEqual(active(game), ["C0002.Z27"])

    def test_ctrl_c_while_editing_breaks_after_the_whole_text(self):
        with GameDir(course_names(5)) as game, Terminal(game.path) as term:
            term.wait_text(PROMPT.strip())
            term.type("123")
            term.keys("Home", "C-c")
            term.wait_for(lambda s: s[ROW - 1].startswith(PROMPT + "123*Break*"), "*Break*")
            term.wait_text("Hit any key to return to system")
            self.assertEqual(term.press_until_exit("x"), 0)
            self.assertTrue(term.mode_restored())
            self.assertEqual(active(game), [])


class AnswerLineRedirected(z27e2e.E2ETest):
    def test_control_bytes_of_redirected_input_act_like_keys(self):
        cases = [
            (b"9\x1b2\n", "C0002"),      # Esc erases
            (b"35\x08\n", "C0003"),      # Backspace
            (b"1\t\n", "C0001"),         # Tab types blanks, trailing blanks go
            (b"\"4\"\r\n", "C0004"),     # a quoted item
            (b"12\x1d\x1d\x1b5\r", "C0005"),  # Ctrl-] moves left, Esc erases all
            (b"\n\r\n3\n", "C0003"),     # empty lines ask again
        ]
        for answer, base in cases:
            with self.subTest(answer=answer), GameDir(course_names(5)) as game:
                result = run_redirected(game.path, stdin=answer)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(active(game), [base + ".Z27"])

    def test_the_answer_and_its_line_end_go_to_redirected_output(self):
        with GameDir(course_names(5)) as game:
            result = run_redirected(game.path, stdin=b"\x00\n2\n")
            out = result.stdout
            # NUL is placed as FEh: no number, the menu again, then course 2
            self.assertIn(PROMPT.encode() + b"\xfe\n", out)
            self.assertIn(PROMPT.encode() + b"2\n", out)
            self.assertEqual(active(game), ["C0002.Z27"])

    def test_input_ending_inside_a_line_is_input_past_end_of_file(self):
        with GameDir(course_names(5)) as game:
            result = run_redirected(game.path, stdin=b"1")
            self.assertEqual(result.returncode, 0)
            self.assertIn(b"Input past end of file", result.stdout)
            self.assertEqual(active(game), [])

    def test_only_standard_input_redirected_shows_the_answer_on_the_screen(self):
        with GameDir(course_names(5)) as game:
            answers = game.write("answers", "abc")  # no line end: error 62 after it
            with Terminal(game.path, stdin_file=answers) as term:
                term.wait_text("Input past end of file")
                screen = term.screen()
                self.assertEqual(screen[ROW - 1].rstrip(), PROMPT + "abc")
                self.assertEqual(term.wait_exit(), 0)
            os.remove(answers)


if __name__ == "__main__":
    z27e2e.main()
