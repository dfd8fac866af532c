#!/bin/sh
# The manual page renders cleanly: groff with every warning on says nothing, and man
# formats it without a warning. Usage: test_manual_page.sh path/to/z27.1
# Ends with 77 (skipped) when groff or man is not installed.
set -eu
page=$1
for tool in groff man; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: needs $tool, not installed" >&2
    exit 77
  fi
done
warnings=$(groff -ww -z -man "$page" 2>&1)
if [ -n "$warnings" ]; then
  printf 'groff -ww warns:\n%s\n' "$warnings" >&2
  exit 1
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$out")
if [ -n "$warnings" ]; then
  printf 'man warns:\n%s\n' "$warnings" >&2
  exit 1
fi
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT TERMINALS \
               DIAGNOSTICS EXAMPLES; do
  grep -q "^$section\$" "$out" || { echo "no section $section" >&2; exit 1; }
done
echo "manual page clean: $page"
