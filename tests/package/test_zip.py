"""The Windows zip: cpack builds it from the build tree; it holds z27.exe, GOLF.BAT,
README.txt and LICENSE.txt in one folder and nothing else, the three texts with CR LF
line ends; README.txt and LICENSE.txt are the tree's platform/windows/README.txt and
LICENSE with their LF line ends made CR LF.
Usage: test_zip.py BUILD_DIR PACKAGE_NAME SOURCE_DIR"""

import os
import subprocess
import sys
import zipfile

build, name, source = sys.argv[1], sys.argv[2], sys.argv[3]
TEXTS = {
    "GOLF.BAT": None,  # kept with CR LF in the tree
    "README.txt": os.path.join(source, "platform", "windows", "README.txt"),
    "LICENSE.txt": os.path.join(source, "LICENSE"),
}
failures = []


def crlf_only(data):
    """Whether every line of the text ends with CR LF: no lone LF or CR, and a line
    end at the end."""
    return (data.endswith(b"\r\n") and b"\n" not in data.replace(b"\r\n", b"")
            and b"\r" not in data.replace(b"\r\n", b""))


subprocess.run(["cpack", "-G", "ZIP", "--config", os.path.join(build, "CPackConfig.cmake")],
               cwd=build, check=True, stdout=subprocess.DEVNULL)
with zipfile.ZipFile(os.path.join(build, name + ".zip")) as package:
    names = sorted(package.namelist())
    wanted = sorted(name + "/" + file for file in ["z27.exe", *TEXTS])
    if names != wanted:
        failures.append("the zip holds %s, not %s" % (names, wanted))
    else:
        for file, tree in TEXTS.items():
            data = package.read(name + "/" + file)
            if not crlf_only(data):
                failures.append("%s has line ends other than CR LF" % file)
            if tree is not None:
                with open(tree, "rb") as f:
                    original = f.read()
                if b"\r" in original:
                    failures.append("%s has CR in the tree, not LF line ends" % tree)
                if data != original.replace(b"\n", b"\r\n"):
                    failures.append("%s is not %s with CR LF line ends" % (file, tree))
        if b"GOLF.EXE" not in package.read(name + "/GOLF.BAT"):
            failures.append("GOLF.BAT is not the example that starts GOLF.EXE")
        readme = package.read(name + "/README.txt")
        for fact in (b"GOLF.BAT", b"dir /x", b"\\\\server\\share", b"ren ",
                     b"Hit any key to return to system", b"No GOLF.EXE file was found",
                     b"the window stays blank but for the answer"):
            if fact not in readme:
                failures.append("README.txt does not tell of %r" % fact)
        if not package.read(name + "/z27.exe").startswith(b"MZ"):
            failures.append("z27.exe is no Windows program")
if failures:
    sys.exit("FAILED: " + "; ".join(failures))
print("the zip holds z27.exe, GOLF.BAT, README.txt and LICENSE.txt, the texts with CR LF")
