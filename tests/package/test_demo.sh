#!/bin/sh
# scripts/demo over an existing build tree, with its answer input redirected from
# nothing: it says what it does at each stage, in order, makes the demo game and starts
# z27 there, which shows the menu and ends at the end of the input.
# Usage: test_demo.sh SOURCE_DIR BUILD_DIR
set -eu
source_dir=$1
build_dir=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/z27-demo-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

status=0
Z27_DEMO_BUILD=$build_dir "$source_dir/scripts/demo" </dev/null >"$work/out" 2>"$work/err" ||
  status=$?
[ "$status" -eq 0 ] || { cat "$work/err"; fail "scripts/demo ended with $status"; }
stages=$(grep '^demo: ' "$work/err" | sed 's/^demo: \([a-z]*\).*/\1/' | tr '\n' ' ')
[ "$stages" = "checking configuring building making starting " ] ||
  { cat "$work/err"; fail "the stages were: $stages"; }
grep -q "Menu of available ZAVO-27 Golf Courses" "$work/out" || fail "no menu"
grep -q "DUNES" "$work/out" || fail "the demo's courses are not on the menu"
grep -q "Input past end of file" "$work/out" || fail "z27 did not end at the end of the input"
[ -f "$build_dir/demo-game/DUNES.Z20" ] || fail "the active course was not made inactive"
echo "the demo says its stages and runs z27 on its game"
