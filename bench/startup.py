#!/usr/bin/env python3
"""Start-up: time from the program's start to the menu fully shown on a pseudo-terminal
(100 courses, 80 x 25), beside a program that only starts and exits (`true`), in the
same run; and the peak memory while the program waits for a key, beside `true`'s.

Target: at most 2 times `true`'s time; at most 3 MiB peak memory.
Usage: bench/startup.py [path/to/z27]
"""

import ctypes
import fcntl
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
Z27 = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "z27"))
RUNS = 30
PROMPT = b"wish to play => "


LIBC = ctypes.CDLL(None, use_errno=True)
LIBC.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p]
PTRACE_TRACEME, PTRACE_CONT, PTRACE_SETOPTIONS, PTRACE_O_TRACEEXIT = 0, 7, 0x4200, 0x40
PTRACE_EVENT_EXIT = 6


def peak_kib(pid):
    """The peak resident memory of the process now (VmHWM), in KiB. Unlike the
    rusage of a child, it counts nothing of the forked parent before the exec."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def spawn(argv, cwd, traced=False):
    pid, fd = pty.fork()
    if pid == 0:
        if traced:
            LIBC.ptrace(PTRACE_TRACEME, 0, None, None)
        # The size first, so that the program finds it when it starts.
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(cwd)
        os.environ["TERM"] = "xterm-256color"
        os.environ["LANG"] = "C.UTF-8"
        os.execv(argv[0], argv)
    return pid, fd


def read_until(fd, marker, limit=5.0):
    data = b""
    deadline = time.monotonic() + limit
    while marker not in data:
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            raise RuntimeError("no prompt; got %r" % data[-200:])
        data += os.read(fd, 65536)
    return data


def time_z27(game):
    start = time.perf_counter()
    pid, fd = spawn([Z27], game)
    read_until(fd, PROMPT)
    elapsed = time.perf_counter() - start
    # It now waits for a key.
    peak = peak_kib(pid)
    os.kill(pid, signal.SIGTERM)
    os.waitpid(pid, 0)
    os.close(fd)
    return elapsed, peak


def time_true(game):
    start = time.perf_counter()
    pid, fd = spawn([shutil.which("true")], game)
    os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    os.close(fd)
    return elapsed


def peak_of_true(game):
    """`true` ends at once: it is traced and stopped just before it exits, with its
    memory still there to be read."""
    pid, fd = spawn([shutil.which("true")], game, traced=True)
    os.waitpid(pid, 0)  # its first stop
    LIBC.ptrace(PTRACE_SETOPTIONS, pid, None, ctypes.c_void_p(PTRACE_O_TRACEEXIT))
    peak = 0
    while True:
        LIBC.ptrace(PTRACE_CONT, pid, None, None)
        _, status = os.waitpid(pid, 0)
        if os.WIFEXITED(status) or os.WIFSIGNALED(status):
            break
        if status >> 16 == PTRACE_EVENT_EXIT:
            peak = peak_kib(pid)
    os.close(fd)
    return peak


def main():
    game = tempfile.mkdtemp(prefix="z27-startup-")
    try:
        open(os.path.join(game, "GOLF.EXE"), "w").close()
        for n in range(1, 101):
            open(os.path.join(game, "C%04d.Z20" % n), "w").close()
        z27_runs, true_times = [], []
        for _ in range(RUNS):
            z27_runs.append(time_z27(game))
            true_times.append(time_true(game))
        z27_time = statistics.median(t for t, _ in z27_runs)
        true_time = statistics.median(true_times)
        z27_rss = max(r for _, r in z27_runs) / 1024.0
        true_rss = peak_of_true(game) / 1024.0
        ratio = z27_time / true_time
        print("start-up to menu, 100 courses: z27 %.2f ms, true %.2f ms, ratio %.2f "
              "(target <= 2.00) %s" % (z27_time * 1e3, true_time * 1e3, ratio,
                                      "PASS" if ratio <= 2.0 else "FAIL"))
        print("peak memory while waiting for a key: z27 %.2f MiB, true %.2f MiB "
              "(target <= 3.00 MiB) %s" % (z27_rss, true_rss,
                                          "PASS" if z27_rss <= 3.0 else "FAIL"))
    finally:
        shutil.rmtree(game, ignore_errors=True)


if __name__ == "__main__":
    main()
