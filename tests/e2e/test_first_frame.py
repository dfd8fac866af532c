"""The first frame of the 100-course menu on an 80 x 25 xterm-256color terminal in a
UTF-8 locale: byte for byte the frame kept in menu_100_xterm-256color.frame. Work on the
start-up (the description's strings, the renderer's moves, the locale) must leave it as
it is. Skipped where the terminal database has no xterm-256color.

`test_first_frame.py --record FILE` writes the program's frame to FILE instead."""

import os
import select
import signal
import struct
import sys
import fcntl
import termios
import time

import z27e2e
from z27e2e import GameDir, course_names

HERE = os.path.dirname(os.path.abspath(__file__))
FRAME = os.path.join(HERE, "menu_100_xterm-256color.frame")
SKIP = 77  # CTest's SKIP_RETURN_CODE for the end-to-end tests
TERMINFO_DIRS = ("/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo")


def has_xterm_256color():
    return any(os.path.exists(os.path.join(d, "x", "xterm-256color")) for d in TERMINFO_DIRS)


def first_frame(cwd, length):
    """Runs the program on a terminal of its own (80 x 25) and reads its output until
    `length` bytes came or the bound of the wait passed; then ends it."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    tty = os.ttyname(slave)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": cwd,
           "TERM": "xterm-256color", "LANG": "C.UTF-8"}
    actions = [(os.POSIX_SPAWN_OPEN, 0, tty, os.O_RDWR, 0),
               (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)]
    old = os.getcwd()
    os.chdir(cwd)
    try:
        pid = os.posix_spawn(z27e2e.Z27, [z27e2e.Z27], env, file_actions=actions, setsid=True)
    finally:
        os.chdir(old)
    data = b""
    deadline = time.monotonic() + z27e2e.WAIT
    try:
        while len(data) < length:
            ready, _, _ = select.select([master], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                break
            chunk = os.read(master, 65536)
            if not chunk:
                break
            data += chunk
    finally:
        os.kill(pid, signal.SIGTERM)
        os.waitpid(pid, 0)
        os.close(master)
        os.close(slave)
    return data


class FirstFrameTest(z27e2e.E2ETest):
    def test_the_100_course_menu_is_the_kept_frame(self):
        with open(FRAME, "rb") as f:
            kept = f.read()
        with GameDir(course_names(100)) as game:
            frame = first_frame(game.path, len(kept))
        self.assertEqual(frame, kept)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--record":
        with GameDir(course_names(100)) as game:
            frame = first_frame(game.path, 1 << 20)
        with open(sys.argv[2], "wb") as f:
            f.write(frame)
        sys.exit(0)
    if not has_xterm_256color():
        print("skipped: the terminal database has no xterm-256color")
        sys.exit(SKIP)
    z27e2e.main()
