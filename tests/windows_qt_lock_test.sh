#!/usr/bin/env bash
# scripts/windows_qt.sh in a cache that another run is building in: it waits
# for that run, touching nothing of the half-built folder, then takes the
# build as complete once the other run has finished it.
#   windows_qt_lock_test.sh SCRIPTS_DIR
set -u
script=$1/windows_qt.sh
dir=$(mktemp -d)
waiter=
trap '[ -n "$waiter" ] && kill "$waiter" 2>/dev/null; rm -rf "$dir"' EXIT
source "$(dirname "$0")/checks.sh"

# The other run holds the cache's lock.
mkdir -p "$dir/cache"
exec 9>"$dir/cache/windows-qt.lock"
flock 9
VELKARO_CACHE_DIR=$dir/cache bash "$script" >"$dir/out" 2>"$dir/err" &
waiter=$!
for _ in $(seq 1 300); do
  grep -q '^windows_qt.sh: waiting for another run building ' "$dir/err" && break
  sleep 0.1
done
prefix=$(sed -n 's/^windows_qt.sh: waiting for another run building //p' "$dir/err")
if [ -z "$prefix" ]; then
  fail "no word of waiting for the other run: $(cat "$dir/err")"
  finish "windows_qt.sh lock"
fi
# What the other run has built so far, then finishes.
mkdir -p "$prefix/bin" "$prefix.work"
touch "$prefix/bin/Qt6Core.dll" "$prefix.work/qtbase-build.log"
sleep 1
kill -0 "$waiter" 2>/dev/null || fail "did not wait for the lock"
[ -f "$prefix/bin/Qt6Core.dll" ] && [ -f "$prefix.work/qtbase-build.log" ] ||
  fail "removed the other run's build while it ran"
touch "$prefix/.complete"
exec 9>&-
wait "$waiter"
check "exit status" 0 $?
waiter=
check "the cache folder printed" "$prefix" "$(tail -n 1 "$dir/out")"
[ -f "$prefix/bin/Qt6Core.dll" ] || fail "removed the finished build"
finish "windows_qt.sh lock"
