#!/usr/bin/env bash
# Drives velkaro's command line with no display at all: what is answered
# before Qt starts needs none, and Qt's own options reach Qt.
set -u
velkaro=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/../checks.sh"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
ulimit -c 0

usage_case() {  # usage_case WHAT FIRST_LINE ARG...
  local what=$1 first=$2 status
  shift 2
  "$velkaro" "$@" >"$dir/out" 2>"$dir/err"; status=$?
  check "$what: exit status" 2 "$status"
  check "$what: the error" "$first" "$(head -n 1 "$dir/err")"
  grep -q '^Usage: velkaro' "$dir/err" || fail "$what: usage text missing"
  check "$what: nothing on stdout" "" "$(cat "$dir/out")"
}
usage_case "unknown option" "velkaro: unknown option '-x'" -x
usage_case "unknown option after a Qt option" "velkaro: unknown option '--bogus'" \
  -style Fusion a.dme --bogus
usage_case "a Qt option without its value" "velkaro: option '-platform' needs a value" \
  a.dme -platform
usage_case "-D without --as-compiled" "velkaro: -D and -U need --as-compiled" -D TESTING a.dme
usage_case "-D without its NAME" "velkaro: -D needs a NAME" --as-compiled a.dme -D

"$velkaro" --help >"$dir/out" 2>&1; status=$?
check "--help exits 0" 0 "$status"
grep -q '^Usage: velkaro' "$dir/out" || fail "help text missing"
grep -q '^  --as-compiled$' "$dir/out" || fail "help text lacks --as-compiled"
"$velkaro" --version >"$dir/out" 2>&1; status=$?
check "--version exits 0" 0 "$status"
grep -Eqx 'velkaro [0-9]+\.[0-9]+\.[0-9]+' "$dir/out" || fail "version line: $(cat "$dir/out")"

# Qt, handed the option, fails on a platform no plugin provides. It aborts:
# the braces keep the shell's word of that out of the test's output.
{ "$velkaro" -platform no-such-platform a.dme >/dev/null 2>"$dir/err"; status=$?; } 2>/dev/null
grep -q '"no-such-platform"' "$dir/err" || fail "Qt was not handed -platform: $(cat "$dir/err")"
[ "$status" -ne 0 ] && [ "$status" -ne 2 ] || fail "exit status of Qt's failure: $status"
finish "window command line"
