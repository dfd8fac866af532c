# What the toolchain files of the Debian cross builds share (cmake/toolchain-<arch>.cmake
# set the variables below and include this file):
#   z27_debian_arch   Debian's name of the target architecture (arm64, armhf, i386)
#   z27_processor     CMake's name of its processor
#   z27_triple        the GNU triplet of Debian's cross compiler (<triple>-g++)
#   z27_multiarch     the folder of the target's libraries in /usr/lib
#   z27_qemu          the qemu-user program that runs the target's programs here, or
#                     native where this machine runs them itself (i386 on amd64)
#
# The target's libraries are Debian's multiarch packages (libncurses-dev:<arch>, after
# dpkg --add-architecture <arch>), in /usr/lib/<multiarch>; the cross compiler's own
# C and C++ runtime lies in /usr/<triple>/lib.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${z27_processor})
set(CMAKE_C_COMPILER ${z27_triple}-gcc)  # GoogleTest, when built from its sources, asks for C too
set(CMAKE_CXX_COMPILER ${z27_triple}-g++)

# The libraries and headers of the target only; the programs (pkg-config, python3,
# tmux) are this machine's own.
set(CMAKE_FIND_ROOT_PATH /usr/${z27_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# pkg-config reads the descriptions of the target's libraries alone, never this
# machine's: tinfo.pc of libncurses-dev:<arch> names the target's terminfo library.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${z27_multiarch}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The Debian package is for the target's architecture.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${z27_debian_arch})

# Test programs of the build run through cmake/run-target, under qemu-user where this
# machine cannot run them itself, with the cross compiler's runtime as the target's
# library path; without the emulator they end as skipped, with the reason.
cmake_path(SET z27_run_target NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/run-target)
set(CMAKE_CROSSCOMPILING_EMULATOR ${z27_run_target} ${z27_qemu} /usr/${z27_triple})
