#!/usr/bin/env bash
# The generator's contract with the benchmarks: a small project walks to the
# counts it announces, in the order it lists; the same seed gives the same
# project; bad options and a failed write of the order file end with a reason.
set -u
generate=$1
flatten=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/../tests/checks.sh"
announced() { sed -n "s/^$1: //p" "$dir/summary"; }

cd "$dir"
root=$("$generate" --files 90 --megabytes 0.4 --seed 7 --order order p 2>summary); status=$?
check "exit status of a run" 0 "$status"
check "root printed" "p/project.dme" "$root"
check "files announced" 91 "$(announced "Project Files")"
check "files listed" 91 "$(wc -l <order)"
check "bytes on disk" "$(announced "Project Bytes")" "$(xargs -d '\n' cat <order | wc -c)"
check "lines on disk" "$(announced "Project Lines")" "$(xargs -d '\n' cat <order | wc -l)"

"$flatten" --stats "$root" >flat 2>stats
check "the walk's counts" "Line Count: $(announced "Expected Line Count")
Total Bytes: $(announced "Expected Total Bytes")
Total Files: $(announced "Expected Total Files")" "$(cat stats)"
check "flattened bytes" "$(announced "Expected Output Bytes")" "$(wc -c <flat)"
# Each file's first line names it: the walk meets them in the listed order.
check "walk order" "$(tail -n +2 order)" \
  "$(sed -En 's#^// ((code|interface)/[^ ]*\.dm)( - .*)?$#p/\1#p' flat)"

"$generate" --files 90 --megabytes 0.4 --seed 7 again >/dev/null 2>&1
diff -r p again >/dev/null
check "same seed, same project" 0 $?

usage_error() {  # usage_error WHAT MESSAGE ARGS...
  local what=$1 message=$2
  shift 2
  "$generate" "$@" q >/dev/null 2>err
  check "$what: exit status" 2 $?
  check "$what: message" "velkaro-generate-project: $message" "$(head -n 1 err)"
}
usage_error "no files" "--files wants a whole number of at least 1" --files 0
usage_error "no megabytes" "--megabytes wants a number above 0 and at most 10000000" --megabytes 0
usage_error "too many megabytes" "--megabytes wants a number above 0 and at most 10000000" \
  --megabytes 10000001
usage_error "seed not a number" "--seed wants a whole number" --seed x

if [ -w /dev/full ]; then
  "$generate" --files 20 --megabytes 0.1 --order /dev/full full >/dev/null 2>err
  check "order file not written: exit status" 1 $?
  check "order file not written: message" \
    "velkaro-generate-project: cannot write /dev/full: No space left on device" "$(cat err)"
fi
"$generate" --files 20 --megabytes 0.1 --order missing/order missing-order >/dev/null 2>err
check "order file not created: exit status" 1 $?
check "order file not created: message" \
  "velkaro-generate-project: cannot create missing/order: No such file or directory" "$(cat err)"
finish generator
