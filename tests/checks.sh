# Sourced by the shell tests: a failed check is counted and the test goes on,
# so one run shows every failure; finish reports them and sets the exit status.
failures=0

fail() {  # fail WHAT
  echo "FAIL: $*"
  failures=$((failures + 1))
}

check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    printf 'FAIL: %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}

finish() {  # finish SUBJECT
  if [ "$failures" -ne 0 ]; then
    echo "$failures $1 check(s) failed"
    exit 1
  fi
  echo "all $1 checks passed"
}
