#!/usr/bin/env python3
"""Start-up: the time from the program's start until its menu is complete on the screen,
and its peak memory while it waits for a key, beside an ideal program that draws the
same frame in one write (bench/startup_ideal.cpp) and the floor, a static program that
does the least a course selector must do before its menu is visible
(bench/startup_floor.cpp), in the same run.

Both run on a pseudo-terminal of their own (80 x 25, TERM=xterm-256color, LANG=C.UTF-8)
in a game directory of 100 courses, started with posix_spawn. Every byte they write is
time-stamped as it is read from the terminal and replayed afterwards into a terminal
emulator (pyte, Debian's python3-pyte): the menu is complete at the last moment the
emulated screen changed. The ideal program draws the frame that Z27 drew in a first
run, which is not counted. The programs run in turn, each round in another order; the
times are medians, and the ratios, the ones to quote (the machines are shared and
noisy), are medians of the rounds' ratios. --before gives another build of Z27 to run in
the same rounds (z27 / before: the change's figure). Pin the run to one core
(taskset -c N) for before-and-after figures.

Also shown: the frame's bytes and, when strace is installed, the number of write calls
that drew it.

Targets: at most 1.05 times the floor's time; at most 1.15 MiB peak memory.
Usage: bench/startup.py [path/to/z27] [--runs N] [--ideal path/to/startup_ideal]
                        [--before path/to/other/z27]
"""

import argparse
import fcntl
import os
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

try:
    import pyte
except ImportError:  # a Python of its own (pyenv, venv) does not see Debian's packages
    sys.path.append("/usr/lib/python3/dist-packages")
    try:
        import pyte
    except ImportError:
        sys.exit("bench/startup.py needs pyte (apt-get install python3-pyte)")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROWS, COLUMNS = 25, 80
COURSES = 100
QUIET = 0.25  # seconds without output: the program waits for a key
CAP = 10.0  # seconds: the bound of every wait
LAST_ENTRY = "%d - C%04d" % (COURSES, COURSES)
TIME_TARGET = 1.05  # x the floor
MEMORY_TARGET_MIB = 1.15
now = time.perf_counter


def make_game(path):
    for n in range(1, COURSES + 1):
        open(os.path.join(path, "C%04d.Z20" % n), "w").close()
    golf = os.path.join(path, "GOLF")
    with open(golf, "w") as f:
        f.write("#!/bin/sh\nexit 0\n")
    os.chmod(golf, 0o755)


def environment():
    home = tempfile.mkdtemp(prefix="z27-startup-home-")
    return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
            "TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}


def peak_kib(pid):
    """VmHWM: the peak resident memory of the process itself, in KiB."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def run_once(argv, cwd, env, measured=lambda pid: pid):
    """Starts argv on a terminal of its own and reads until it has been quiet for QUIET
    seconds; then ends the measured process (by default the one started) with SIGTERM.
    Returns (start time, [(time, bytes)], peak KiB of the measured process while it
    waits)."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    tty = os.ttyname(slave)
    actions = [(os.POSIX_SPAWN_OPEN, 0, tty, os.O_RDWR, 0),
               (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)]
    old = os.getcwd()
    os.chdir(cwd)
    try:
        start = now()
        pid = os.posix_spawn(argv[0], argv, env, file_actions=actions, setsid=True,
                             setsigdef=(signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGPIPE))
    finally:
        os.chdir(old)
    chunks = []
    last = start
    target = pid
    try:
        while now() - start < CAP:
            wait = QUIET - (now() - last) if chunks else CAP
            ready, _, _ = select.select([master], [], [], max(0.0, wait))
            if not ready:
                if chunks:
                    break
                continue
            try:
                data = os.read(master, 65536)
            except OSError:
                break
            if not data:
                break
            last = now()
            chunks.append((last, data))
        target = measured(pid)
        peak = peak_kib(target)
    finally:
        try:
            os.kill(target, signal.SIGTERM)
        except ProcessLookupError:
            pass
        os.waitpid(pid, 0)
        os.close(master)
        os.close(slave)
    return start, chunks, peak


def complete_at(chunks):
    """The time of the last chunk that changed the emulated screen, and the screen."""
    screen = pyte.Screen(COLUMNS, ROWS)
    stream = pyte.ByteStream(screen)
    previous = None
    changed = None
    for t, data in chunks:
        stream.feed(data)
        snapshot = [[(c.data, c.fg, c.bg, c.bold, c.reverse) for c in
                     (screen.buffer[y][x] for x in range(COLUMNS))] for y in range(ROWS)]
        if snapshot != previous:
            changed = t
        previous = snapshot
    return changed, screen.display


def traced_child(pid):
    """The process that strace (pid) started."""
    with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
        return int(f.read().split()[0])


def frame_writes(argv, cwd, env):
    """The write calls of the first frame, counted by strace (None without strace)."""
    strace = shutil.which("strace")
    if not strace:
        return None
    with tempfile.NamedTemporaryFile("r", suffix=".strace") as log:
        run_once([strace, "-e", "trace=write", "-o", log.name] + argv, cwd, env, traced_child)
        text = log.read()
    text = text.split("--- SIGTERM")[0]
    return len(re.findall(r"\bwrite\(", text))


def ideal_program(z27, work):
    built = os.path.join(os.path.dirname(z27), "bench", "startup_ideal")
    if os.access(built, os.X_OK):
        return built
    out = os.path.join(work, "startup_ideal")
    subprocess.run([os.environ.get("CXX", "c++"), "-O2", "-o", out,
                    os.path.join(ROOT, "bench", "startup_ideal.cpp")], check=True)
    return out


def floor_program(z27, work):
    """The floor, linked statically as the program is."""
    out = os.path.join(work, "startup_floor")
    subprocess.run([os.environ.get("CXX", "c++"), "-O2", "-static", "-o", out,
                    os.path.join(ROOT, "bench", "startup_floor.cpp"), "-ltinfo"], check=True)
    return out


def quartiles(values):
    q = statistics.quantiles(values, n=4)
    return q[0], q[2]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("z27", nargs="?", default=os.path.join(ROOT, "build", "z27"))
    ap.add_argument("--runs", type=int, default=21)
    ap.add_argument("--ideal", help="the ideal program (default: built beside z27, else compiled)")
    ap.add_argument("--before", help="another build of z27, run in the same rounds")
    a = ap.parse_args()
    z27 = os.path.abspath(a.z27)
    work = tempfile.mkdtemp(prefix="z27-startup-")
    env = environment()
    try:
        game = os.path.join(work, "game")
        os.mkdir(game)
        make_game(game)
        ideal = os.path.abspath(a.ideal) if a.ideal else ideal_program(z27, work)

        # The first run gives the frame the ideal program draws.
        _, chunks, _ = run_once([z27], game, env)
        frame = b"".join(d for _, d in chunks)
        _, shown = complete_at(chunks)
        if not any(LAST_ENTRY in line for line in shown):
            sys.exit("z27 did not show its menu:\n" + "\n".join(shown))
        frame_file = os.path.join(work, "frame")
        with open(frame_file, "wb") as f:
            f.write(frame)

        programs = [("ideal", [ideal, frame_file]), ("floor", [floor_program(z27, work)]),
                    ("z27", [z27])]
        if a.before:
            programs.append(("before", [os.path.abspath(a.before)]))
        times = {name: [] for name, _ in programs}
        peaks = {name: [] for name, _ in programs}
        for i in range(a.runs):
            k = i % len(programs)
            order = programs[k:] + programs[:k]
            if (i // len(programs)) % 2:
                order.reverse()
            for name, argv in order:
                start, chunks, peak = run_once(argv, game, env)
                done, _ = complete_at(chunks)
                if done is None:
                    sys.exit("%s drew nothing" % name)
                times[name].append((done - start) * 1000.0)
                peaks[name].append(peak)
        writes = frame_writes([z27], game, env)

        def ratio(name, of="z27"):
            return statistics.median(a / b for a, b in zip(times[of], times[name]))

        print("%d rounds, %dx%d, TERM=xterm-256color, LANG=C.UTF-8, %d courses; medians (p25-p75)"
              % (a.runs, COLUMNS, ROWS, COURSES))
        print("| program | start -> menu complete ms | x ideal | x floor | peak RSS KiB |")
        print("|---|---|---|---|---|")
        for name, _ in programs:
            m = statistics.median(times[name])
            q = quartiles(times[name])
            print("| %s | %.2f (%.2f-%.2f) | %.2f | %.2f | %d |" % (
                name, m, q[0], q[1], ratio("ideal", name), ratio("floor", name),
                statistics.median(peaks[name])))
        peak_mib = max(peaks["z27"]) / 1024.0
        if a.before:
            print("z27 / before: %.3f" % ratio("before"))
        print("first frame: %d bytes in %s write call(s)" % (len(frame), "?" if writes is None else writes))
        print("start -> menu complete: z27 / floor %.3f (target <= %.2f) %s"
              % (ratio("floor"), TIME_TARGET, "PASS" if ratio("floor") <= TIME_TARGET else "FAIL"))
        print("peak memory while waiting for a key: %.2f MiB (target <= %.2f MiB) %s"
              % (peak_mib, MEMORY_TARGET_MIB, "PASS" if peak_mib <= MEMORY_TARGET_MIB else "FAIL"))
    finally:
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(env["HOME"], ignore_errors=True)


if __name__ == "__main__":
    main()
