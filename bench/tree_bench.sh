#!/usr/bin/env bash
# Times velkaro-flatten --definitions against velkaro-flatten alone.
#
# Usage: bench/tree_bench.sh BUILD_DIR [RUNS] [ROOT...]
#
# On the generated project of flatten_bench.sh (10,000 files, 100 MB; made
# once and kept, see bench_project.sh), then on each ROOT given (a real
# project's .dme, say): alternates RUNS (default 7) timings of
#     velkaro-flatten ROOT > /dev/null
#     velkaro-flatten --definitions ROOT > /dev/null
# and prints both medians, their ratio and both peak memories (max RSS from
# /usr/bin/time -v, Debian package "time"). Then velkaro-tree-bench on the
# same root: the tree's reading on a run held in memory, its size against
# the text's and the time of its answers.
#
# VELKARO_BENCH_FILES, VELKARO_BENCH_MEGABYTES and VELKARO_BENCH_SEED change
# the generated project's parameters.
set -euo pipefail

usage() {
  sed -n '4p' "$0" | sed 's/^# //' >&2
  exit 2
}
die() {
  echo "tree_bench: $*" >&2
  exit 1
}

(($# >= 1)) || usage
build=$(cd "$1" 2>/dev/null && pwd -P) || die "no build folder '$1'"
shift
runs=7
if (($# >= 1)) && [[ $1 =~ ^[0-9]+$ ]]; then
  runs=$1
  shift
fi
((runs >= 1)) || usage
flatten=$build/flatten/velkaro-flatten
tree_bench=$build/bench/velkaro-tree-bench
generate=$build/bench/velkaro-generate-project
for program in "$flatten" "$tree_bench" "$generate"; do
  [[ -x $program ]] || die "$program is missing: build the tree first"
done
roots=()
for root in "$@"; do
  roots+=("$(cd "$(dirname "$root")" && pwd -P)/$(basename "$root")")
done

source "$(dirname "$0")/bench_project.sh"
bench_project "$generate" "${VELKARO_BENCH_FILES:-10000}" "${VELKARO_BENCH_MEGABYTES:-100}" \
  "${VELKARO_BENCH_SEED:-1}"
roots=("$cache/$root" "${roots[@]}")

if [[ -n ${EPOCHREALTIME:-} ]]; then
  now_us() { local t=${EPOCHREALTIME//[.,]/}; now=$((10#$t)); }
else
  now_us() { now=$(($(date +%s%N) / 1000)); }
fi
median_ms() {
  printf '%s\n' "$@" | sort -n |
    awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m / 1000 }'
}
peak_kb() {
  [[ -x /usr/bin/time ]] || { echo "n/a"; return; }
  /usr/bin/time -v "$@" 2>&1 >/dev/null |
    sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p'
}

for root in "${roots[@]}"; do
  [[ -f $root ]] || die "no root file '$root'"
  # Warm the page cache and check that both runs end well.
  "$flatten" "$root" > /dev/null || die "velkaro-flatten failed on $root"
  rows=$("$flatten" --definitions "$root" | wc -l) || die "--definitions failed on $root"
  plain_us=()
  tree_us=()
  for ((run = 1; run <= runs; ++run)); do
    now_us; start=$now
    "$flatten" "$root" > /dev/null
    now_us; plain_us+=($((now - start)))
    now_us; start=$now
    "$flatten" --definitions "$root" > /dev/null
    now_us; tree_us+=($((now - start)))
  done
  plain_ms=$(median_ms "${plain_us[@]}")
  tree_ms=$(median_ms "${tree_us[@]}")
  echo "project:              $root"
  echo "definitions:          $rows"
  echo "runs:                 $runs of each, alternating"
  echo "flatten median:       $plain_ms ms, peak memory $(peak_kb "$flatten" "$root") KiB"
  echo "--definitions median: $tree_ms ms, peak memory $(peak_kb "$flatten" --definitions "$root") KiB"
  awk -v p="$plain_ms" -v t="$tree_ms" 'BEGIN {
    printf "ratio:                %.2f (target <= 1.50: %s)\n", t / p, t / p <= 1.5 ? "met" : "MISSED"
  }'
  "$tree_bench" "$root" | sed 's/^/  /'
  echo
done
