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
# and prints both medians of the time on the wall clock and of the processor
# time (user and system, which a loaded machine inflates less), their ratios
# and both peak memories (from /usr/bin/time, Debian package "time"). Then velkaro-tree-bench on the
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
  /usr/bin/time -v "$@" 2>&1 >/dev/null |
    sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p'
}

[[ -x /usr/bin/time ]] || die "/usr/bin/time is missing: install package time"
timing=$(mktemp)
trap 'rm -f -- "$timing"' EXIT

for root in "${roots[@]}"; do
  [[ -f $root ]] || die "no root file '$root'"
  # Warm the page cache and check that both runs end well.
  "$flatten" "$root" > /dev/null || die "velkaro-flatten failed on $root"
  rows=$("$flatten" --definitions "$root" | wc -l) || die "--definitions failed on $root"
  plain_us=()
  tree_us=()
  plain_cpu_us=()
  tree_cpu_us=()
  for ((run = 1; run <= runs; ++run)); do
    for what in plain tree; do
      args=("$root")
      [[ $what == tree ]] && args=(--definitions "$root")
      now_us; start=$now
      /usr/bin/time -f '%U %S' -o "$timing" "$flatten" "${args[@]}" > /dev/null
      now_us
      cpu=$(awk '{ printf "%d", ($1 + $2) * 1e6 }' "$timing")
      eval "${what}_us+=(\$((now - start)))"
      eval "${what}_cpu_us+=($cpu)"
    done
  done
  plain_ms=$(median_ms "${plain_us[@]}")
  tree_ms=$(median_ms "${tree_us[@]}")
  plain_cpu_ms=$(median_ms "${plain_cpu_us[@]}")
  tree_cpu_ms=$(median_ms "${tree_cpu_us[@]}")
  echo "project:              $root"
  echo "definitions:          $rows"
  echo "runs:                 $runs of each, alternating; wall clock, then processor time"
  echo "flatten median:       $plain_ms ms, $plain_cpu_ms ms; peak memory $(peak_kb "$flatten" "$root") KiB"
  echo "--definitions median: $tree_ms ms, $tree_cpu_ms ms; peak memory $(peak_kb "$flatten" --definitions "$root") KiB"
  awk -v p="$plain_ms" -v t="$tree_ms" -v pc="$plain_cpu_ms" -v tc="$tree_cpu_ms" 'BEGIN {
    printf "ratio:                %.2f wall clock, %.2f processor time (target <= 1.50)\n", t / p, tc / pc
  }'
  "$tree_bench" "$root" | sed 's/^/  /'
  echo
done
