#!/usr/bin/env bash
# A script of the Windows build cache (scripts/windows_qt.sh,
# scripts/windows_pcre2.sh) in a cache that another run is building in: it
# waits for that run, touching nothing of the half-built folder, then takes
# the build as complete once the other run has finished it.
#   windows_cache_lock_test.sh SCRIPTS_DIR SCRIPT LOCK
# LOCK is the name of the lock file the script takes in the cache.
set -u
name=$2
script=$1/$name
dir=$(mktemp -d)
waiter=
trap '[ -n "$waiter" ] && kill "$waiter" 2>/dev/null; rm -rf "$dir"' EXIT
source "$(dirname "$0")/checks.sh"

# The other run holds the cache's lock.
mkdir -p "$dir/cache"
exec 9>"$dir/cache/$3"
flock 9
VELKARO_CACHE_DIR=$dir/cache bash "$script" >"$dir/out" 2>"$dir/err" &
waiter=$!
for _ in $(seq 1 300); do
  grep -q "^$name: waiting for another run building " "$dir/err" && break
  sleep 0.1
done
prefix=$(sed -n "s/^$name: waiting for another run building //p" "$dir/err")
if [ -z "$prefix" ]; then
  fail "no word of waiting for the other run: $(cat "$dir/err")"
  finish "$name lock"
fi
# What the other run has built so far, then finishes.
mkdir -p "$prefix/bin" "$prefix.work"
touch "$prefix/bin/built.dll" "$prefix.work/build.log"
sleep 1
kill -0 "$waiter" 2>/dev/null || fail "did not wait for the lock"
[ -f "$prefix/bin/built.dll" ] && [ -f "$prefix.work/build.log" ] ||
  fail "removed the other run's build while it ran"
touch "$prefix/.complete"
exec 9>&-
wait "$waiter"
check "exit status" 0 $?
waiter=
check "the cache folder printed" "$prefix" "$(tail -n 1 "$dir/out")"
[ -f "$prefix/bin/built.dll" ] || fail "removed the finished build"
finish "$name lock"
