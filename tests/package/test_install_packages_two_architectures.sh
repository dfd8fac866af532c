#!/bin/sh
# scripts/install-packages where libncurses-dev is installed for this machine and for
# another architecture too (a cross build's terminfo library beside the native one):
# the build set is complete, so the script neither installs nor reports anything
# missing. apt-get is replaced by one that records a call.
# Usage: test_install_packages_two_architectures.sh SOURCE_DIR
set -eu
script=$1/scripts/install-packages
if ! command -v dpkg-query >/dev/null; then
  echo "SKIPPED: needs dpkg-query (Debian's dpkg), not installed" >&2
  exit 77
fi
if [ "$(dpkg-query -W -f='${db:Status-Abbrev}\n' libncurses-dev 2>/dev/null | grep -c '^ii')" -lt 2 ]; then
  echo "SKIPPED: needs libncurses-dev installed for two architectures" \
       "(scripts/install-packages cross), not so here" >&2
  exit 77
fi
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
printf '#!/bin/sh\necho "$@" >>"%s/calls"\nexit 1\n' "$bin" >"$bin/apt-get"
chmod +x "$bin/apt-get"
fail() { echo "FAILED: $*" >&2; exit 1; }

status=0
said=$(PATH=$bin:$PATH bash "$script" build 2>&1) || status=$?
[ ! -e "$bin/calls" ] || fail "apt-get was called: $(cat "$bin/calls")"
[ "$status" -eq 0 ] || fail "the build set ended with $status: $said"
[ -z "$said" ] || fail "the build set said: $said"
echo "install-packages: a package installed for two architectures counts as installed"
