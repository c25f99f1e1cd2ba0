#!/usr/bin/env bash
# Times one Begin of the real window against velkaro-flatten on the same
# project.
#
# Usage: bench/window/window_bench.sh BUILD_DIR [RUNS]
#
# The project is the one bench/flatten_bench.sh uses (10,000 files, 100 MB,
# about 3,000,000 lines), made by BUILD_DIR/bench/velkaro-generate-project in
# the same cache folder velkaro-bench-<parameters> of the temporary folder
# ($TMPDIR where set), or reused from there. Alternates RUNS (default 5)
# timings of
#     velkaro-flatten ROOT > /dev/null
#     velkaro-window-bench ROOT       (the window on the offscreen platform)
# checks the window's final panels against the generator's counts, and prints
# both medians, their ratio, the repaints, the longest time without a repaint
# and the peak memory against the text's size (worst of the runs), and
# whether the targets are met.
#
# VELKARO_BENCH_FILES, VELKARO_BENCH_MEGABYTES and VELKARO_BENCH_SEED change
# the project's parameters.
set -euo pipefail

usage() {
  sed -n '5p' "$0" | sed 's/^# //' >&2
  exit 2
}
die() {
  echo "window_bench: $*" >&2
  exit 1
}

(($# >= 1 && $# <= 2)) || usage
runs=${2:-5}
[[ $runs =~ ^[1-9][0-9]*$ ]] || usage
build=$(cd "$1" && pwd -P) || die "no build folder '$1'"
flatten=$build/flatten/velkaro-flatten
generate=$build/bench/velkaro-generate-project
window=$build/bench/window/velkaro-window-bench
for tool in "$flatten" "$generate" "$window"; do
  [[ -x $tool ]] || die "$tool is missing: build the tree first"
done

files=${VELKARO_BENCH_FILES:-10000}
megabytes=${VELKARO_BENCH_MEGABYTES:-100}
seed=${VELKARO_BENCH_SEED:-1}
# --- The project, shared with the flattener's bench.
source "$(dirname "$0")/../bench_project.sh"
bench_project "$generate" "$files" "$megabytes" "$seed"
expected_panels="Line Count: $(summary "Expected Line Count")|Total Bytes: $(summary "Expected Total Bytes")|Total Files: $(summary "Expected Total Files")"

# --- Warm the page cache, then alternate the two.
"$flatten" "$root" > /dev/null
report=$(mktemp "$base/velkaro-window-bench.XXXXXX")
trap 'rm -f -- "$report"' EXIT
field() { sed -n "s/^$1: *//p" "$report"; }

flatten_ms=()
window_ms=()
repaints=()
gaps=()
peaks=()
ratios=()
for ((run = 1; run <= runs; ++run)); do
  start=$(date +%s%N)
  "$flatten" "$root" > /dev/null
  flatten_ms+=($((($(date +%s%N) - start) / 1000000)))

  "$window" "$root" > "$report" 2>/dev/null || die "the window's run failed: $(cat "$report")"
  panels="$(field "panel 1")|$(field "panel 2")|$(field "panel 3")"
  [[ $panels == "$expected_panels" ]] || die "the window ended with '$panels', expected '$expected_panels'"
  window_ms+=("$(field run | cut -d' ' -f1)")
  repaints+=("$(field repaints)")
  gaps+=("$(field "longest gap" | cut -d' ' -f1)")
  peaks+=("$(field "peak memory" | cut -d' ' -f1)")
  ratios+=("$(field "peak memory" | sed -n 's/.*, \([0-9.]*\) x the text/\1/p')")
  text=$(field text)
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
largest() { printf '%s\n' "$@" | sort -g | tail -1; }
list() { echo "$*"; }

flatten_median=$(median "${flatten_ms[@]}")
window_median=$(median "${window_ms[@]}")
awk -v f="$flatten_median" -v w="$window_median" -v gap="$(largest "${gaps[@]}")" \
  -v peak="$(largest "${peaks[@]}")" -v ratio="$(largest "${ratios[@]}")" -v text="$text" \
  -v dir="$cache" -v runs="$runs" -v fl="$(list "${flatten_ms[@]}")" -v wl="$(list "${window_ms[@]}")" \
  -v rl="$(printf '%s; ' "${repaints[@]}")" -v gl="$(list "${gaps[@]}")" -v pl="$(list "${ratios[@]}")" 'BEGIN {
  printf "project:             %s\n", dir
  printf "text:                %s\n", text
  printf "runs:                %d of each, alternating\n", runs
  printf "  velkaro-flatten:   %s ms\n", fl
  printf "  window, Begin:     %s ms\n", wl
  printf "  repaints:          %s\n", rl
  printf "  longest gaps:      %s ms\n", gl
  printf "  peak / text:       %s\n", pl
  printf "flatten median:      %.1f ms\n", f
  printf "window median:       %.1f ms\n", w
  printf "ratio window/flatten: %.2f\n", w / f
  printf "longest gap:         %.1f ms (worst run)\n", gap
  printf "peak memory:         %.1f MB, %.2f x the text (worst run)\n", peak, ratio
  printf "targets:             ratio <= 3: %s, memory < 2 x text: %s, a repaint at least every 100 ms: %s\n",
    (w / f <= 3 ? "met" : "MISSED"), (ratio < 2 ? "met" : "MISSED"), (gap <= 100 ? "met" : "MISSED")
}'
