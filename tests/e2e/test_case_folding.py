"""The program on volumes that look names up without regard to case, as players keep
their games on them: exFAT through the FUSE driver (on a loop device) and FAT through
fusefat, each made in an image file of the test's own and mounted for the test.
Course files in lower and mixed case, as unzipping leaves them; every run has its
answer in redirected standard input, and the stand-in game tells which course is
active. Making the volumes needs root, /dev/fuse and the tools; without them the tests
are skipped with the reason."""

import contextlib
import os
import shutil
import subprocess
import tempfile
import unittest

import z27e2e
from z27e2e import run_redirected

GAME = "#!/bin/sh\necho \"GOLF: $(ls | tr '\\n' ' ')\"\n"


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, timeout=z27e2e.WAIT)


def need_mounting(*tools):
    z27e2e.need(*tools)
    if os.geteuid() != 0:
        raise z27e2e.ToolMissing("needs root to mount a volume")
    if not os.path.exists("/dev/fuse"):
        raise z27e2e.ToolMissing("needs /dev/fuse to mount a volume through FUSE")


@contextlib.contextmanager
def volume(kind):
    """A fresh, empty volume of the kind ("exfat" or "fat"), mounted; its mount point."""
    if kind == "exfat":
        need_mounting("mkfs.exfat", "mount.exfat-fuse", "losetup")
    else:
        need_mounting("mkfs.fat", "fusefat")
    work = tempfile.mkdtemp(prefix="z27-volume-")
    image, mount_point = os.path.join(work, "image"), os.path.join(work, "mount")
    os.mkdir(mount_point)
    device = None
    try:
        with open(image, "wb") as f:
            f.truncate(16 << 20)
        if kind == "exfat":
            made = run("mkfs.exfat", image)
            attached = run("losetup", "--find", "--show", image)
            if attached.returncode != 0:
                raise z27e2e.ToolMissing("needs a free loop device: " + attached.stderr.strip())
            device = attached.stdout.strip()
            mounted = run("mount.exfat-fuse", device, mount_point)
        else:
            made = run("mkfs.fat", image)
            mounted = run("fusefat", "-o", "rw+", image, mount_point)
        if made.returncode != 0 or mounted.returncode != 0 or not os.path.ismount(mount_point):
            raise AssertionError("cannot make the %s volume: %s%s" %
                                 (kind, made.stderr, mounted.stderr))
        yield mount_point
    finally:
        if os.path.ismount(mount_point):
            subprocess.run(["umount", mount_point], check=True, timeout=z27e2e.WAIT)
        if device:
            subprocess.run(["losetup", "--detach", device], check=True, timeout=z27e2e.WAIT)
        shutil.rmtree(work)


def game_folder(mount_point, courses):
    """A new folder on the volume with the stand-in game and the courses: a folder of
    its own for each case, so that no lookup of an earlier case is remembered there."""
    folder = tempfile.mkdtemp(dir=mount_point)
    for name, text in [("GOLF", GAME)] + [(name, name + "\n") for name in courses]:
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)
    if not os.access(os.path.join(folder, "GOLF"), os.X_OK):
        os.chmod(os.path.join(folder, "GOLF"), 0o755)
    return folder


def play(folder, answer):
    """Runs the program there with the answer; what the game saw as the folder."""
    done = run_redirected(folder, stdin=answer.encode() + b"\n")
    out = done.stdout.decode()
    if done.returncode != 0 or "GOLF: " not in out:
        raise AssertionError("the game did not start after %r:\n%s" % (answer, out))
    return sorted(out[out.index("GOLF: ") + 6:].split())


class CaseFolding(z27e2e.E2ETest):
    # The active course in lower, mixed and upper case; the answers of the runs, each
    # with the listing the game sees. The menu is ABC, DEF, XYZ.
    CASES = [
        ("def.z27", [("2", ["DEF.Z27", "GOLF", "abc.z20", "xyz.z20"]),
                     ("2", ["DEF.Z27", "GOLF", "abc.z20", "xyz.z20"]),
                     ("3", ["DEF.Z20", "GOLF", "XYZ.Z27", "abc.z20"]),
                     ("2", ["DEF.Z27", "GOLF", "XYZ.Z20", "abc.z20"])]),
        ("Def.Z27", [("3", ["DEF.Z20", "GOLF", "XYZ.Z27", "abc.z20"]),
                     ("3", ["DEF.Z20", "GOLF", "XYZ.Z27", "abc.z20"])]),
        ("DEF.Z27", [("2", ["DEF.Z27", "GOLF", "abc.z20", "xyz.z20"]),
                     ("1", ["ABC.Z27", "DEF.Z20", "GOLF", "xyz.z20"])]),
    ]

    def check_volume(self, kind):
        with volume(kind) as mount_point:
            for active, runs in self.CASES:
                folder = game_folder(mount_point, ["abc.z20", active, "xyz.z20"])
                for answer, seen in runs:
                    self.assertEqual(play(folder, answer), seen, "%s, %s" % (active, answer))
            # A mixed-case active course made just before the start: renamed once.
            folder = game_folder(mount_point, ["abc.z20", "xyz.z20"])
            with open(os.path.join(folder, "Crs1.Z27"), "w") as f:
                f.write("new\n")
            self.assertEqual(play(folder, "1"), ["ABC.Z27", "CRS1.Z20", "GOLF", "xyz.z20"])
            self.assertEqual(play(folder, "2"), ["ABC.Z20", "CRS1.Z27", "GOLF", "xyz.z20"])

    def test_exfat(self):
        self.check_volume("exfat")

    def test_fat(self):
        self.check_volume("fat")


if __name__ == "__main__":
    z27e2e.main()
