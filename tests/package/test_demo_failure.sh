#!/bin/sh
# test_demo.sh over a demo that fails: it fails too, and names the demo's exit status.
# Usage: test_demo_failure.sh
set -eu
work=$(mktemp -d "${TMPDIR:-/tmp}/z27-demo-failure-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
mkdir "$work/scripts"
printf '#!/bin/sh\necho "demo: checking" >&2\nexit 3\n' >"$work/scripts/demo"
chmod +x "$work/scripts/demo"
status=0
sh "$(dirname "$0")/test_demo.sh" "$work" "$work/build" >"$work/said" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "test_demo.sh passed a demo that failed"
grep -q "scripts/demo ended with 3" "$work/said" || fail "test_demo.sh said: $(cat "$work/said")"
echo "test_demo.sh names the exit status of a demo that failed"
