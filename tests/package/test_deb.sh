#!/bin/sh
# The install and the Debian package, from a fresh build of the source tree with the
# build set alone: configure with no options but a shared build, build, install into a
# temporary prefix, build the package with CPack, unpack it with dpkg-deb -x into a
# temporary root, run z27 --version and render the manual page from there, and have
# lintian check the package: no error. Without dpkg-shlibdeps, or without file, cpack
# refuses to make the package instead of making one without dependencies; so it does
# from a tree configured with no options at all, whose program is linked statically.
# Usage: test_deb.sh SOURCE_DIR VERSION
# Ends with 77 (skipped) when a tool the package needs is not installed.
set -eu
source_dir=$1
version=$2
for tool in dpkg-deb dpkg-shlibdeps file lintian man; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: needs $tool, not installed" >&2
    exit 77
  fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/z27-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

echo "== configure and build"
# A Debian package links the system's shared libraries (lintian refuses static ones).
cmake -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZ27_STATIC=OFF \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure"; }
cmake --build "$work/build" -j"${Z27_JOBS:-2}" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; fail "build"; }

echo "== cmake --install"
cmake --install "$work/build" --prefix "$work/prefix" >/dev/null
for file in bin/z27 share/man/man1/z27.1.gz share/doc/z27/README.md share/doc/z27/LICENSE; do
  [ -f "$work/prefix/$file" ] || fail "cmake --install put no $file"
done

echo "== cpack"
(cd "$work/build" && cpack -G DEB >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb="$work/build/z27_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work/build"; fail "no package $(basename "$deb")"; }
dpkg-deb -I "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in
  *libc6*libtinfo*|*libtinfo*libc6*) ;;
  *) fail "Depends is not the computed one: '$depends'" ;;
esac

echo "== cpack without the tools that work out the dependencies"
for missing in dpkg-shlibdeps file; do
  # Every program of the PATH but the missing one.
  bin="$work/bin-without-$missing"
  mkdir "$bin"
  for dir in $(echo "$PATH" | tr ':' ' '); do
    for program in "$dir"/*; do
      name=$(basename "$program")
      [ "$name" != "$missing" ] && [ -x "$program" ] && [ ! -e "$bin/$name" ] &&
        ln -s "$program" "$bin/$name"
    done
  done
  mv "$deb" "$work/kept.deb"
  status=0
  (cd "$work/build" && PATH=$bin cpack -G DEB >"$work/cpack-$missing.log" 2>&1) || status=$?
  [ "$status" -ne 0 ] || { cat "$work/cpack-$missing.log"; fail "cpack without $missing succeeded"; }
  grep -q "needs dpkg-shlibdeps (Debian: dpkg-dev) and file" "$work/cpack-$missing.log" ||
    { cat "$work/cpack-$missing.log"; fail "cpack without $missing gave no clear message"; }
  [ ! -e "$deb" ] || fail "cpack without $missing made a package"
  mv "$work/kept.deb" "$deb"
done

echo "== cpack from the default build, linked statically"
# Refused before anything is built: configuring the tree is enough.
cmake -S "$source_dir" -B "$work/static" >"$work/configure-static.log" 2>&1 ||
  { cat "$work/configure-static.log"; fail "configure the default build"; }
for generator in "-G DEB" ""; do
  status=0
  # Unquoted: no generator named is the package's own, DEB.
  (cd "$work/static" && cpack $generator >"$work/cpack-static.log" 2>&1) || status=$?
  [ "$status" -ne 0 ] ||
    { cat "$work/cpack-static.log"; fail "cpack $generator of a static build succeeded"; }
  grep -q "z27 is linked statically in this build" "$work/cpack-static.log" &&
    grep -q "configure with -DZ27_STATIC=OFF" "$work/cpack-static.log" ||
    { cat "$work/cpack-static.log"; fail "cpack $generator of a static build gave no clear reason"; }
  if ls "$work/static"/*.deb >/dev/null 2>&1; then
    fail "cpack $generator of a static build made a package"
  fi
done

echo "== unpacked into a temporary root"
dpkg-deb -x "$deb" "$work/root"
got=$("$work/root/usr/bin/z27" --version)
[ "$got" = "Z27 $version" ] || fail "z27 --version printed '$got'"
for file in usr/share/man/man1/z27.1.gz usr/share/doc/z27/copyright \
            usr/share/doc/z27/changelog.gz usr/share/doc/z27/README.md; do
  [ -f "$work/root/$file" ] || fail "the package has no $file"
done
page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$work/root/usr/share/man/man1/z27.1.gz" \
       2>"$work/man.err")
[ ! -s "$work/man.err" ] || { cat "$work/man.err"; fail "man warns"; }
echo "$page" | grep -q "z27 - choose a course of the DOS golf game ZAVO-27" ||
  fail "the manual page did not render"

echo "== lintian"
# lintian ends with a failure for an error tag and when it cannot check the package.
status=0
# Its own temporary files go into the test's folder, which is removed at the end.
mkdir "$work/tmp"
TMPDIR=$work/tmp lintian --fail-on error "$deb" >"$work/lintian.out" 2>&1 || status=$?
cat "$work/lintian.out"
[ "$status" -eq 0 ] || fail "lintian ended with $status"
if grep -q "^E: " "$work/lintian.out"; then fail "lintian reports errors"; fi
echo "package clean: $(basename "$deb")"
