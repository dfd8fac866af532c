"""Helpers for the end-to-end tests of z27.exe under wine.

The program under test is $Z27 (CTest sets it). Every run uses the one wine prefix of
the build tree ($Z27_WINEPREFIX), booted once by tests/windows/wine-run, whose
wineserver stays up between the runs. Console runs the program under wine in a tmux
pane (wine gives it a console there); run_redirected runs it with standard input and
output redirected to plain files (files, not pipes: helper processes of wine inherit
the handles and outlive the program).

What was found when driving wine in tmux: the pane's Home and End keys arrive as no key
(send CSI H and CSI F instead); an Esc needs a short pause before the next key to stay
a key of its own; wine leaves the pane's signal keys on, so the pane's shell wrapper
ignores SIGINT (`trap : INT`) and only the program sees Ctrl-C. The pane's Ctrl-C is a
signal to wine, which wine delivers as the console's CTRL_C_EVENT to the control
handler (not as a key event, as a Windows console with processed input off does), and
the pane drops the keys it holds unread at that moment.
"""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

import z27e2e  # noqa: E402
from z27e2e import ToolMissing, WAIT  # noqa: E402,F401

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
Z27 = os.environ.get("Z27", os.path.join(ROOT, "build-windows", "z27.exe"))
PREFIX = os.environ.get("Z27_WINEPREFIX", os.path.join(ROOT, "build-windows", "wineprefix"))
WINE_RUN = os.environ.get("Z27_WINE_RUN", os.path.join(ROOT, "tests", "windows", "wine-run"))
POSIX = os.environ.get("Z27_POSIX", "")
ESC_PAUSE = 0.3  # seconds after an Esc, so that wine does not take it as a sequence's start


def loader():
    """The wine loader for 64-bit programs; skips the test without wine."""
    if os.access("/usr/lib/wine/wine64", os.X_OK):
        return "/usr/lib/wine/wine64"
    found = shutil.which("wine64") or shutil.which("wine")
    if not found:
        raise ToolMissing("needs wine, not installed")
    return found


_booted = False


def wine_env():
    """The environment of a wine run; the prefix is made on the first call."""
    global _booted
    if not _booted:
        loader()
        subprocess.run([WINE_RUN, PREFIX, "cmd", "/c", "exit"], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        _booted = True
    env = dict(os.environ)
    env.update(WINE_SETTINGS)
    return env


# What every wine run gets, as tests/windows/wine-run gives it: the prefix, and a home of
# the prefix's own for what wine writes there, with its menu builder off.
HOME = os.path.join(PREFIX, "home")
WINE_SETTINGS = {"WINEPREFIX": PREFIX, "WINEDEBUG": "-all",
                 "WINEDLLOVERRIDES": "winemenubuilder.exe=d", "HOME": HOME,
                 "XDG_CONFIG_HOME": os.path.join(HOME, ".config"),
                 "XDG_DATA_HOME": os.path.join(HOME, ".local", "share"),
                 "XDG_CACHE_HOME": os.path.join(HOME, ".cache")}


GOLF_BAT = ("@echo off\r\n"
            "rem Stand-in for the game: tells which course it would load.\r\n"
            "for %%f in (*.Z27) do echo GOLF: active course %%f\r\n")


class GameDir(z27e2e.GameDir):
    """A game directory with GOLF.EXE (a DOS program, here bytes Windows cannot start)
    and the GOLF.BAT stand-in that the interpreter must prefer."""

    def __init__(self, courses=(), game="GOLF.EXE", bat=GOLF_BAT):
        super().__init__(courses, game=game, golf_script="MZ a DOS program\n")
        if game and bat is not None:
            with open(os.path.join(self.path, "GOLF.BAT"), "w", newline="") as f:
                f.write(bat)


class Run:
    def __init__(self, returncode, stdout, stderr):
        self.returncode, self.stdout, self.stderr = returncode, stdout, stderr


def windows_path(path):
    """The Windows name of a Unix path: the prefix's drive Z: is the Unix root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run_redirected(cwd, stdin=b"", args=(), program=None, env=None, timeout=30, comspec=None):
    """Runs z27.exe under wine (or `program` natively) with standard input from a file
    holding `stdin` and standard output and error into files. Returns a Run.

    With `comspec`, z27.exe runs with that ComSpec value (quotes and all). Wine sets
    ComSpec from its registry over the Unix environment's, so a batch file outside `cwd`
    sets the value and then starts z27.exe."""
    work = tempfile.mkdtemp(prefix="z27-redir-")
    try:
        paths = [os.path.join(work, name) for name in ("in", "out", "err")]
        with open(paths[0], "wb") as f:
            f.write(stdin)
        command = [program, *args] if program else [loader(), Z27, *args]
        if comspec is not None and not program:
            start = os.path.join(work, "START.BAT")
            with open(start, "w", newline="") as f:
                f.write("@set ComSpec=%s\r\n@\"%s\" %s\r\n"
                        % (comspec, windows_path(Z27), " ".join(args)))
            command = [loader(), "cmd", "/c", windows_path(start)]
        full_env = wine_env() if not program else dict(os.environ)
        full_env.update(env or {})
        with open(paths[0], "rb") as i, open(paths[1], "wb") as o, open(paths[2], "wb") as e:
            code = subprocess.run(command, cwd=cwd, stdin=i, stdout=o, stderr=e, env=full_env,
                                  timeout=timeout, start_new_session=True).returncode
        outputs = []
        for path in paths[1:]:
            with open(path, "rb") as f:
                outputs.append(f.read())
        return Run(code, *outputs)
    finally:
        shutil.rmtree(work, ignore_errors=True)


class Console(z27e2e.Terminal):
    """z27.exe under wine in a tmux pane of width x height, started directly (wine then
    makes it the only process of its console, as Explorer does) or, with `through_cmd`,
    by `cmd /c`, which shares the console with it (as a command prompt does). Extra
    arguments `args` go to z27.exe; its standard input, output and error can be files."""

    def __init__(self, cwd, width=80, height=25, stdin_file=None, stdout_file=None,
                 through_cmd=False, args=(), stderr_file=None):
        start = [loader(), "cmd", "/c", windows_path(Z27)] if through_cmd else [loader(), Z27]
        program = "trap : INT; " + " ".join(shlex.quote(word) for word in [*start, *args])
        if stdin_file:
            program += " <" + shlex.quote(stdin_file)
        if stdout_file:
            program += " >" + shlex.quote(stdout_file)
        if stderr_file:
            program += " 2>" + shlex.quote(stderr_file)
        env = {key: value for key, value in wine_env().items() if key in WINE_SETTINGS}
        super().__init__(cwd, width=width, height=height, env=env, command=program)

    def home(self):
        self.type("\x1b[H")

    def end(self):
        self.type("\x1b[F")

    def esc(self):
        self.keys("Escape")
        time.sleep(ESC_PAUSE)


class WindowsTest(z27e2e.E2ETest):
    @classmethod
    def setUpClass(cls):
        if not os.path.exists(Z27):
            raise AssertionError("no program at " + Z27 + "; build it first")


main = z27e2e.main
