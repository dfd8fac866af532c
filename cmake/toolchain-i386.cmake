# Cross build of z27 for i386: 32-bit x86 PCs, with Debian's cross compiler
# (i686-linux-gnu-g++) and the target's libraries from Debian's multiarch packages:
#
#   cmake -S . -B build-i386 --toolchain cmake/toolchain-i386.cmake
#
# (cmake/debian-cross.cmake tells what it needs installed; scripts/install-packages cross)
set(z27_debian_arch i386)
set(z27_processor i686)
set(z27_triple i686-linux-gnu)
set(z27_multiarch i386-linux-gnu)
set(z27_qemu native)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
