"""The whole chain with a real emulator: z27 in a terminal starts the README's GOLF
script, which runs DOSBox (headless), which runs the game's GOLF.COM. The GOLF.COM here
is a small DOS program built from dos/seen.asm at test time: it writes the names of the
courses that DOS finds active (*.Z27) to SEEN.TXT. The test checks that DOS saw exactly
the chosen course active, that every course file is still there with its content, and
that the terminal is back in its mode."""

import os
import re
import subprocess
import tempfile

import z27e2e
from z27e2e import GameDir, Terminal, need

HERE = os.path.dirname(os.path.abspath(__file__))
README = os.path.join(z27e2e.ROOT, "README.md")

# Name on disk before the run -> name after choosing course 2 (MARSH). The active DUNES
# is made inactive at start; the lower-case marsh is listed as MARSH and becomes active.
COURSES = {"DUNES.Z27": "DUNES.Z20", "marsh.z20": "MARSH.Z27", "PEBBLE.Z20": "PEBBLE.Z20",
           "X.Z2": "X.Z2"}
MENU_ROW = "    1 - DUNES       2 - MARSH       3 - PEBBLE      4 - X"


def readme_golf_script():
    """The example launcher of the README's section on a real game directory."""
    with open(README) as f:
        text = f.read()
    section = text[text.index("### A real game directory"):]
    return re.search(r"```sh\n(.*?)```", section, re.S).group(1)


class Emulator(z27e2e.E2ETest):
    def test_dosbox_runs_the_game_on_the_chosen_course(self):
        need("tmux", "dosbox", "nasm")
        with GameDir(game="GOLF", golf_script=readme_golf_script()) as game:
            for name in COURSES:
                game.write(name, "course " + name + "\n")
            subprocess.run(["nasm", "-f", "bin", "-o", os.path.join(game.path, "GOLF.COM"),
                            os.path.join(HERE, "dos", "seen.asm")], check=True)
            home = tempfile.mkdtemp(prefix="z27-dosbox-home-")  # DOSBox writes its config here
            env = {"SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy", "HOME": home}
            try:
                with Terminal(game.path, env=env) as term:
                    term.wait_for(lambda rows: rows[4].rstrip() == MENU_ROW, "the menu")
                    term.wait_text("Enter the number of the course you wish to play =>")
                    term.type("2")
                    term.keys("Enter")
                    self.assertEqual(term.wait_exit(bound=60), 0)
                    self.assertTrue(term.mode_restored())
            finally:
                subprocess.run(["rm", "-rf", home], check=False)

            with open(os.path.join(game.path, "SEEN.TXT"), "rb") as f:
                self.assertEqual(f.read(), b"MARSH.Z27\r\n")
            self.assertEqual(game.files(), sorted(list(COURSES.values())
                                                  + ["GOLF", "GOLF.COM", "SEEN.TXT"]))
            for before, after in COURSES.items():
                with open(os.path.join(game.path, after)) as f:
                    self.assertEqual(f.read(), "course " + before + "\n")


if __name__ == "__main__":
    z27e2e.main()
