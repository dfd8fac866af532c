# Cross build of z27.exe for 64-bit Windows with Debian's MinGW-w64 toolchain
# (x86_64-w64-mingw32, the posix threads flavour, which the C++ runtime's threads and
# GoogleTest need). Everything is linked statically, so that z27.exe needs no DLL beyond
# those of Windows itself.
#
#   cmake -S . -B build-windows --toolchain platform/windows/mingw-w64.cmake
#
# The unit tests run under wine through CMAKE_CROSSCOMPILING_EMULATOR.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No DLL of the toolchain's own (libstdc++, libgcc, winpthread) is needed at run time.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run under wine, in the one prefix of the build tree.
cmake_path(SET wineRun NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../../tests/windows/wine-run)
set(CMAKE_CROSSCOMPILING_EMULATOR ${wineRun} ${CMAKE_BINARY_DIR}/wineprefix)
