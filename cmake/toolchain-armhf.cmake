# Cross build of z27 for armhf: 32-bit ARM with hardware floating point (Raspberry Pi OS 32-bit), with Debian's cross compiler
# (arm-linux-gnueabihf-g++) and the target's libraries from Debian's multiarch packages:
#
#   cmake -S . -B build-armhf --toolchain cmake/toolchain-armhf.cmake
#
# (cmake/debian-cross.cmake tells what it needs installed; scripts/install-packages cross)
set(z27_debian_arch armhf)
set(z27_processor arm)
set(z27_triple arm-linux-gnueabihf)
set(z27_multiarch arm-linux-gnueabihf)
set(z27_qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
