#!/bin/sh
# scripts/install-packages where Debian's dpkg is missing: it names the packages of the
# set and ends with success, so that the script that called it goes on; the windows set
# names what z27.exe and its tests need and nothing of the rest of the test set; an
# unknown set is refused. Usage: test_install_packages.sh SOURCE_DIR
set -eu
script=$1/scripts/install-packages
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
# A PATH with a shell and nothing of Debian's.
for tool in bash env id; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
fail() { echo "FAILED: $*" >&2; exit 1; }

for set in build package test cross; do
  status=0
  said=$(PATH=$bin bash "$script" "$set" 2>&1) || status=$?
  [ "$status" -eq 0 ] || fail "the $set set ended with $status: $said"
  case "$said" in
    *"no dpkg"*"cmake g++ make pkg-config libncurses-dev"*) ;;
    *) fail "the $set set said: $said" ;;
  esac
done
said=$(PATH=$bin bash "$script" test 2>&1)
for package in dpkg-dev file man-db libgtest-dev tmux ncurses-term clang-format lintian dosbox \
               nasm g++-mingw-w64-x86-64-posix wine64 wine; do
  case "$said" in *" $package"*) ;; *) fail "the test set does not name $package" ;; esac
done
said=$(PATH=$bin bash "$script" windows 2>&1) || fail "the windows set ended with $?: $said"
for package in cmake make g++-mingw-w64-x86-64-posix googletest python3 tmux wine64 wine; do
  case "$said" in *" $package"*) ;; *) fail "the windows set does not name $package" ;; esac
done
for package in libncurses-dev dpkg-dev libgtest-dev clang-16 lintian dosbox; do
  case "$said" in *" $package"*) fail "the windows set names $package" ;; esac
done
said=$(PATH=$bin bash "$script" cross 2>&1)
for package in libgtest-dev wine g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-i686-linux-gnu \
               qemu-user libncurses-dev:arm64 libncurses-dev:armhf libncurses-dev:i386 libc++-16-dev; do
  case "$said" in *" $package"*) ;; *) fail "the cross set does not name $package" ;; esac
done
said=$(PATH=$bin bash "$script" package 2>&1)
for package in dpkg-dev file man-db; do
  case "$said" in *" $package"*) ;; *) fail "the package set does not name $package" ;; esac
done
status=0
PATH=$bin bash "$script" nonsense >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "an unknown set ended with $status"
echo "install-packages without dpkg: names the packages and goes on"
