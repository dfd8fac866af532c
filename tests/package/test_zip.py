"""The Windows zip: cpack builds it from the build tree; it holds z27.exe, README.md,
LICENSE and GOLF.BAT in one folder, the batch file with CR LF line ends.
Usage: test_zip.py BUILD_DIR PACKAGE_NAME"""

import os
import subprocess
import sys
import zipfile

build, name = sys.argv[1], sys.argv[2]
subprocess.run(["cpack", "-G", "ZIP", "--config", os.path.join(build, "CPackConfig.cmake")],
               cwd=build, check=True, stdout=subprocess.DEVNULL)
with zipfile.ZipFile(os.path.join(build, name + ".zip")) as package:
    names = sorted(package.namelist())
    wanted = sorted(name + "/" + file for file in ("GOLF.BAT", "LICENSE", "README.md", "z27.exe"))
    if names != wanted:
        sys.exit("FAILED: the zip holds %s, not %s" % (names, wanted))
    batch = package.read(name + "/GOLF.BAT")
    if b"\n" in batch.replace(b"\r\n", b"") or b"GOLF.EXE" not in batch:
        sys.exit("FAILED: GOLF.BAT is not the example with CR LF line ends: %r" % batch)
    if not package.read(name + "/z27.exe").startswith(b"MZ"):
        sys.exit("FAILED: z27.exe is no Windows program")
print("the zip holds z27.exe, README.md, LICENSE and GOLF.BAT")
