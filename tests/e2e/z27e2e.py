"""Helpers for the end-to-end tests of the built program.

The program under test is $Z27 (CTest sets it; by default build/z27 of the source tree).
GameDir makes a temporary game directory with real files. Terminal runs the program in
a fresh tmux server of a fixed size and reads back the screen, the cursor, the exit code
and the terminal mode after the end. run_redirected runs it with standard input and
output redirected.

Every program a test starts runs with a HOME (and a shell history file) of the test
run's own, a temporary folder removed at the end: nothing in the user's home changes.

Every wait has a bound and polls the screen; no test depends on timing otherwise.
A test that needs a tool the machine lacks (tmux, dosbox, nasm) is skipped with the
reason; a script that skipped a test for that reason ends with SKIP_CODE, which CTest
reports as skipped.
"""

import atexit
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
Z27 = os.environ.get("Z27", os.path.join(ROOT, "build", "z27"))
# The emulator that runs $Z27 in a cross build (qemu-user), or None.
EMULATOR = os.environ.get("Z27_EMULATOR") or None
WAIT = 10.0  # seconds: the bound of every wait
SKIP_CODE = 77  # the exit code of a script that lacked a tool (CTest SKIP_RETURN_CODE)


def _private_home():
    """Makes a fresh temporary HOME for everything the tests start, removed at exit."""
    home = tempfile.mkdtemp(prefix="z27-home-")
    atexit.register(shutil.rmtree, home, ignore_errors=True)
    os.environ["HOME"] = home
    # An interactive shell writes its history to HISTFILE, in HOME unless told otherwise.
    os.environ["HISTFILE"] = os.path.join(home, ".bash_history")
    for variable in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
        os.environ.pop(variable, None)
    return home


HOME = _private_home()


class ToolMissing(unittest.SkipTest):
    """A test skipped because the machine lacks a tool it needs."""


def need(*tools):
    """Skips the calling test unless every tool is installed (found on PATH)."""
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        raise ToolMissing("needs %s, not installed" % ", ".join(missing))

GOLF_SCRIPT = """#!/bin/sh
# Stand-in for the game: tells which course it would load.
echo "GOLF: active course(s): $(ls *.Z27 *.z27 2>/dev/null | tr '\\n' ' ')"
"""


class GameDir:
    """A temporary directory with the game and the given course files."""

    def __init__(self, courses=(), game="GOLF.EXE", golf_script=None):
        self.path = tempfile.mkdtemp(prefix="z27-e2e-")
        if game:
            self.write(game, golf_script if golf_script is not None else GOLF_SCRIPT, mode=0o755)
        for name in courses:
            self.write(name, "course " + name + "\n")

    def write(self, name, text="", mode=0o644):
        full = os.path.join(self.path, name)
        with open(full, "w") as f:
            f.write(text)
        os.chmod(full, mode)
        return full

    def files(self):
        return sorted(os.listdir(self.path))

    def remove(self):
        for root, dirs, _ in os.walk(self.path):
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o755)
        os.chmod(self.path, 0o755)
        shutil.rmtree(self.path, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.remove()


def run_redirected(cwd, stdin=b"", env=None, args=(), timeout=WAIT):
    """Runs the program with standard input from bytes and standard output to a pipe,
    without a controlling terminal. Returns the CompletedProcess."""
    full_env = dict(os.environ)
    full_env.update(env or {})
    return subprocess.run([Z27, *args], cwd=cwd, input=stdin, capture_output=True,
                          env=full_env, timeout=timeout, start_new_session=True)


_counter = 0


class Terminal:
    """The program in a real terminal: a tmux pane of width x height.

    The pane runs a small shell wrapper that records the terminal mode (stty -g) before
    and after the program and its exit code, then prints nothing more, so the screen
    stays as the program left it.
    """

    def __init__(self, cwd, width=80, height=25, term="tmux-256color", env=None,
                 command=None, stdin_file=None, stdout_file=None):
        global _counter
        need("tmux")
        _counter += 1
        self.cwd = cwd
        self.state = tempfile.mkdtemp(prefix="z27-tmux-")
        # The server's socket lies in the test's own folder, which close() removes, and
        # not in tmux's folder of the user's servers.
        self.socket = os.path.join(self.state, "socket")
        program = command or shlex.quote(Z27)
        if stdin_file:
            program += " <" + shlex.quote(stdin_file)
        if stdout_file:
            program += " >" + shlex.quote(stdout_file)
        st = shlex.quote(self.state)
        wrapper = (
            "stty -g >{st}/before; {program}; echo $? >{st}/rc.tmp; "
            "stty -g >{st}/after; mv {st}/rc.tmp {st}/rc; exec sleep 100000"
        ).format(st=st, program=program)
        env_words = ["env", "TERM=" + term, "LANG=C.UTF-8", "LC_ALL=C.UTF-8"]
        for key, value in (env or {}).items():
            env_words.append("%s=%s" % (key, value))
        self._tmux("-f", "/dev/null", "new-session", "-d", "-x", str(width), "-y", str(height),
                   "-c", cwd, " ".join(shlex.quote(w) for w in env_words) + " sh -c "
                   + shlex.quote(wrapper))
        self._tmux("set-option", "-g", "status", "off")
        # Size the window exactly, whatever tmux made of the request.
        self._tmux("resize-window", "-x", str(width), "-y", str(height))

    def _tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-S", self.socket, *args], capture_output=True,
                              text=True, check=check)

    def close(self):
        self._tmux("kill-server", check=False)
        shutil.rmtree(self.state, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # --- reading ----------------------------------------------------------------------
    def screen(self):
        """The pane's rows, each exactly as wide as the pane (trailing blanks kept)."""
        out = self._tmux("capture-pane", "-p", "-N", "-t", "0").stdout
        rows = out.split("\n")[:-1] if out.endswith("\n") else out.split("\n")
        width = int(self._tmux("display-message", "-p", "-t", "0", "#{pane_width}").stdout)
        height = int(self._tmux("display-message", "-p", "-t", "0", "#{pane_height}").stdout)
        rows = (rows + [""] * height)[:height]
        return [row.ljust(width) for row in rows]

    def cursor(self):
        """(row, column, visible), 1-based."""
        out = self._tmux("display-message", "-p", "-t", "0",
                         "#{cursor_y} #{cursor_x} #{cursor_flag}").stdout.split()
        return int(out[0]) + 1, int(out[1]) + 1, out[2] == "1"

    def pid(self):
        return int(self._tmux("display-message", "-p", "-t", "0", "#{pane_pid}").stdout)

    def program_pid(self):
        """The pid of the program: the child of the pane's shell wrapper."""
        shell = self.pid()
        deadline = time.monotonic() + WAIT
        while True:
            with open("/proc/%d/task/%d/children" % (shell, shell)) as f:
                children = f.read().split()
            if children:
                return int(children[0])
            if time.monotonic() > deadline:
                raise AssertionError("the program did not start")
            time.sleep(0.02)

    def _program_running(self):
        """Whether the wrapper's program still runs: a child of the pane's shell other
        than the commands the wrapper runs after it."""
        try:
            shell = self.pid()
            with open("/proc/%d/task/%d/children" % (shell, shell)) as f:
                children = f.read().split()
        except (OSError, ValueError):
            return False
        for child in children:
            try:
                with open("/proc/%s/comm" % child) as f:
                    if f.read().strip() not in ("stty", "mv", "sleep"):
                        return True
            except OSError:
                pass
        return False

    def wait_for(self, predicate, what="the screen"):
        """Waits, with a bound, until predicate(screen rows) holds; returns the rows."""
        deadline = time.monotonic() + WAIT
        while True:
            rows = self.screen()
            if predicate(rows):
                return rows
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for %s; screen:\n%s"
                                     % (what, "\n".join(rows)))
            time.sleep(0.02)

    def wait_text(self, text):
        return self.wait_for(lambda rows: any(text in row for row in rows), repr(text))

    def wait_cursor(self, row, column):
        deadline = time.monotonic() + WAIT
        while self.cursor()[:2] != (row, column):
            if time.monotonic() > deadline:
                raise AssertionError("cursor at %s, not %s" % (self.cursor(), (row, column)))
            time.sleep(0.02)

    def wait_exit(self, press=None, bound=WAIT):
        """Waits for the program to end; returns its exit code. With `press`, presses
        that key at every look, for a wait that drops the keys typed before it."""
        path = os.path.join(self.state, "rc")
        deadline = time.monotonic() + bound
        pause = 0.1
        while not os.path.exists(path):
            if time.monotonic() > deadline:
                raise AssertionError("the program did not end; screen:\n"
                                     + "\n".join(self.screen()))
            # A key that arrives once the program has ended is echoed by the terminal
            # and changes the screen: press only while the program runs, and less
            # often the longer it takes.
            if press and self._program_running():
                self.keys(press)
                time.sleep(pause)
                pause = min(2 * pause, 1.0)
            else:
                time.sleep(0.02)
        with open(path) as f:
            return int(f.read().strip())

    def ended(self):
        """Whether the program has ended: the wrapper has recorded its exit code."""
        return os.path.exists(os.path.join(self.state, "rc"))

    def mode_restored(self):
        """Whether the terminal mode after the end is the one before the start."""
        with open(os.path.join(self.state, "before")) as f:
            before = f.read()
        with open(os.path.join(self.state, "after")) as f:
            after = f.read()
        return before == after

    # --- typing -----------------------------------------------------------------------
    def type(self, text):
        self._tmux("send-keys", "-t", "0", "-l", text)

    def keys(self, *names):
        self._tmux("send-keys", "-t", "0", *names)

    def send_bytes(self, data):
        """Sends bytes to the program as a terminal would send them, in one command."""
        self._tmux("send-keys", "-t", "0", "-H", *("%02x" % b for b in data))

    def press_until_exit(self, key="x"):
        """Presses a key until the program ends (the key prompt drops the keys typed
        before its wait begins); returns the exit code."""
        return self.wait_exit(press=key)

    def resize(self, width, height):
        self._tmux("resize-window", "-x", str(width), "-y", str(height))


def course_names(count, start=1):
    return ["C%04d.Z20" % n for n in range(start, start + count)]


class E2ETest(unittest.TestCase):
    """Base class: checks that the program exists."""

    @classmethod
    def setUpClass(cls):
        if not os.access(Z27, os.X_OK):
            raise AssertionError("no program at " + Z27 + "; build it first")


def main():
    """Runs the script's tests. Exit code 0 when all passed, 1 when one failed, and
    SKIP_CODE when none failed but some were skipped for a missing tool."""
    program = unittest.main(verbosity=2, exit=False)
    result = program.result
    if not result.wasSuccessful():
        raise SystemExit(1)
    lacking = [reason for _, reason in result.skipped if reason.startswith("needs ")]
    if lacking:
        print("SKIPPED: %d test(s): %s" % (len(lacking), "; ".join(sorted(set(lacking)))),
              file=sys.stderr)
        raise SystemExit(SKIP_CODE)
    raise SystemExit(0)
