# Cross build of z27 for arm64: 64-bit ARM (the Raspberry Pi 3, 4 and 5 with a 64-bit system), with Debian's cross compiler
# (aarch64-linux-gnu-g++) and the target's libraries from Debian's multiarch packages:
#
#   cmake -S . -B build-arm64 --toolchain cmake/toolchain-arm64.cmake
#
# (cmake/debian-cross.cmake tells what it needs installed; scripts/install-packages cross)
set(z27_debian_arch arm64)
set(z27_processor aarch64)
set(z27_triple aarch64-linux-gnu)
set(z27_multiarch aarch64-linux-gnu)
set(z27_qemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
