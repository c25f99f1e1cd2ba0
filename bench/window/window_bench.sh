#!/usr/bin/env bash
# Times one Begin of the real window against velkaro-flatten on the same
# project, on two projects.
#
# Usage: bench/window/window_bench.sh BUILD_DIR [RUNS]
#
# The large project is the one bench/flatten_bench.sh uses (10,000 files,
# 100 MB, about 3,000,000 lines), the small one has 1,300 files and 12 MB,
# the size of a real project. Each is made by
# BUILD_DIR/bench/velkaro-generate-project in a cache folder
# velkaro-bench-<parameters> of the temporary folder ($TMPDIR where set), or
# reused from there. For each project, alternates RUNS (default 5) timings of
#     velkaro-flatten ROOT > /dev/null
#     velkaro-window-bench ROOT       (the window on the offscreen platform)
# checks the window's final panels against the generator's counts, and prints
# both medians, their ratio, the repaints, the longest times without a
# repaint (median and worst run) and the peak memory against the text's size
# (worst run), and whether the targets are met: Begin at most 2 times the
# flattener on both projects, a longest time without a repaint of at most
# 50 ms in the median run and 80 ms in the worst, peak memory at most 1.9
# times the text on the large project.
#
# Where VELKARO_BENCH_CODEBASES names the root files of real codebases
# (separated by colons), each is timed the same way, its panels checked
# against the flattener's --stats, and the sums of the medians over them
# give Begin / flattener against its target of 1.5.
#
# Then, on the large project, one more run of the window on X11 under
# xvfb-run (where installed; else offscreen) times Select All and Copy
# (Ctrl+A, Ctrl+C) of the whole text, as X11 fills its selections there, and
# the find box's search from the start of the text, match case off and on: of
# a text that is not in it, and of its last line (found at or near its end);
# and Go to the last line of an included file there, by its path:line,
# and the find box's Find All of a text that is not in it, of a phrase found
# about 100,000 times, and of a regular expression that starts with a word,
# against their targets: 0.2 s, 0.5 s and 0.3 s.
#
# Last, Find All on one file of 5,000,000 lines, 75 MB ("var xx = 1 +2;"
# each, made once in velkaro-bench-find-all-5000000 of the temporary
# folder), on the offscreen platform, one window each: of ";" (5,000,000
# matches), of " " (20,000,000) and of the regular expression "x*"
# (70,000,000): the time to the list shown, the longest time without a
# repaint (target 50 ms) and the peak memory.
#
# The object tree: its size against the text's (target: at most 10 %), and
# on the large project F12 on the name with the most definitions and Go to
# by its DM path (target: 20 ms each). With VELKARO_BENCH_BASELINE=BUILD_DIR,
# a build whose window reads no tree, each round also times that build's
# Begin, and the ratio of the two medians is checked against the tree's
# target, at most 1.10. With VELKARO_BENCH_CODEBASE=ROOT, a real codebase's
# root file, RUNS Begins of it (and of the baseline) are timed too.
#
# Then the compiler's reading: over the copy of the large project that
# bench/flatten_bench.sh reads both ways (its near-miss directives made ones
# the compiler's reading can read, so that both read the same text), RUNS
# alternated timings of Begin, with "Read as the compiler does" off and on
# (velkaro-window-bench --begin [--as-compiled]), both checked to end with
# the same panels, against their target: at most 1.15 times.
#
# VELKARO_BENCH_FILES, VELKARO_BENCH_MEGABYTES and VELKARO_BENCH_SEED change
# the large project's parameters.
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

baseline=
if [[ -n ${VELKARO_BENCH_BASELINE:-} ]]; then
  baseline=$(cd "$VELKARO_BENCH_BASELINE" && pwd -P)/bench/window/velkaro-window-bench
  [[ -x $baseline ]] || die "$baseline is missing"
fi

source "$(dirname "$0")/../bench_project.sh"
report=$(mktemp)
trap 'rm -f -- "$report"' EXIT
field() { sed -n "s/^$1: *//p" "$report"; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
largest() { printf '%s\n' "$@" | sort -g | tail -1; }

# print_tree TREE WINDOW_MS BASELINE_MS: the tree's size (the bench's "tree:"
# field) and, with a baseline, the two medians of Begin and their ratio.
print_tree() {
  local percent=${1#*MB, }
  percent=${percent%% %*}
  printf 'tree:                %s (target <= 10 %% of the text: %s)\n' "$1" \
    "$(awk -v p="$percent" 'BEGIN { print (p <= 10 ? "met" : "MISSED") }')"
  [[ -n $3 ]] || return 0
  # shellcheck disable=SC2086
  awk -v w="$(median $2)" -v b="$(median $3)" -v bl="$3" 'BEGIN {
    printf "  baseline, Begin:   %s ms\n", bl
    printf "Begin with the tree / without: %.1f / %.1f ms = %.3f (target <= 1.10: %s)\n", w, b,
      w / b, (w / b <= 1.10 ? "met" : "MISSED") }'
}

# bench_window FILES MEGABYTES SEED RATIO_TARGET CHECK_MEMORY: one project's
# rounds and figures; leaves root and cache set to that project.
bench_window() {
  local files=$1 megabytes=$2 seed=$3 ratio_target=$4 check_memory=$5
  bench_project "$generate" "$files" "$megabytes" "$seed"
  local expected_panels="Line Count: $(summary "Expected Line Count")|Total Bytes: $(summary "Expected Total Bytes")|Total Files: $(summary "Expected Total Files")"

  # Warm the page cache, then alternate the two.
  "$flatten" "$root" > /dev/null
  local flatten_ms=() window_ms=() baseline_ms=() tree repaints=() gaps=() peaks=() ratios=() run start panels text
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
    tree=$(field tree)
    if [[ -n $baseline ]]; then
      "$baseline" "$root" > "$report" 2>/dev/null || die "the baseline's run failed"
      baseline_ms+=("$(field run | cut -d' ' -f1)")
    fi
  done
  print_tree "$tree" "${window_ms[*]}" "${baseline_ms[*]}"

  awk -v f="$(median "${flatten_ms[@]}")" -v w="$(median "${window_ms[@]}")" \
    -v gap="$(median "${gaps[@]}")" -v worst_gap="$(largest "${gaps[@]}")" \
    -v peak="$(largest "${peaks[@]}")" -v ratio="$(largest "${ratios[@]}")" -v text="$text" \
    -v dir="$cache" -v runs="$runs" -v fl="${flatten_ms[*]}" -v wl="${window_ms[*]}" \
    -v rl="$(printf '%s; ' "${repaints[@]}")" -v gl="${gaps[*]}" -v pl="${ratios[*]}" \
    -v ratio_target="$ratio_target" -v check_memory="$check_memory" 'BEGIN {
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
    printf "longest gap:         %.1f ms median, %.1f ms worst run\n", gap, worst_gap
    printf "peak memory:         %.1f MB, %.2f x the text (worst run)\n", peak, ratio
    printf "targets:             ratio <= %s: %s, median gap <= 50 ms: %s, worst gap <= 80 ms: %s",
      ratio_target, (w / f <= ratio_target ? "met" : "MISSED"), (gap <= 50 ? "met" : "MISSED"),
      (worst_gap <= 80 ? "met" : "MISSED")
    if (check_memory) printf ", memory <= 1.9 x text: %s", (ratio <= 1.9 ? "met" : "MISSED")
    printf "\n\n"
  }'
}

# bench_codebases ROOT...: each real codebase's rounds; prints the medians of
# each and Begin / flattener summed over them.
bench_codebases() {
  local root flatten_sum=0 window_sum=0 expected run start flatten_ms window_ms
  echo "real codebases:"
  for root in "$@"; do
    [[ -f $root ]] || die "no root file '$root'"
    expected=$("$flatten" --stats "$root" 2>&1 >/dev/null | paste -sd'|')
    flatten_ms=() window_ms=()
    for ((run = 1; run <= runs; ++run)); do
      start=$(date +%s%N)
      "$flatten" "$root" > /dev/null
      flatten_ms+=($((($(date +%s%N) - start) / 1000000)))
      "$window" "$root" > "$report" 2>/dev/null || die "the window's run failed: $(cat "$report")"
      [[ "$(field "panel 1")|$(field "panel 2")|$(field "panel 3")" == "$expected" ]] ||
        die "the window ended $root with other counts than the flattener's '$expected'"
      window_ms+=("$(field run | cut -d' ' -f1)")
    done
    local f w
    f=$(median "${flatten_ms[@]}") w=$(median "${window_ms[@]}")
    printf '  %s: flattener %s ms, Begin %s ms (medians of %d)\n' "$root" "$f" "$w" "$runs"
    flatten_sum=$(awk -v a="$flatten_sum" -v b="$f" 'BEGIN { print a + b }')
    window_sum=$(awk -v a="$window_sum" -v b="$w" 'BEGIN { print a + b }')
  done
  awk -v f="$flatten_sum" -v w="$window_sum" 'BEGIN {
    printf "  summed: flattener %.1f ms, Begin %.1f ms, ratio %.2f (target <= 1.5: %s)\n\n", f, w,
      w / f, (w / f <= 1.5 ? "met" : "MISSED") }'
}

if [[ -n ${VELKARO_BENCH_CODEBASES:-} ]]; then
  IFS=: read -r -a codebases <<< "$VELKARO_BENCH_CODEBASES"
  bench_codebases "${codebases[@]}"
fi

if [[ -n ${VELKARO_BENCH_CODEBASE:-} ]]; then
  codebase_ms=() codebase_baseline_ms=()
  for ((run = 1; run <= runs; ++run)); do
    "$window" "$VELKARO_BENCH_CODEBASE" > "$report" 2>/dev/null || die "the codebase's run failed"
    codebase_ms+=("$(field run | cut -d' ' -f1)")
    codebase_tree=$(field tree)
    if [[ -n $baseline ]]; then
      "$baseline" "$VELKARO_BENCH_CODEBASE" > "$report" 2>/dev/null || die "the baseline's run failed"
      codebase_baseline_ms+=("$(field run | cut -d' ' -f1)")
    fi
  done
  echo "codebase:            $VELKARO_BENCH_CODEBASE"
  echo "  window, Begin:     ${codebase_ms[*]} ms"
  print_tree "$codebase_tree" "${codebase_ms[*]}" "${codebase_baseline_ms[*]}"
  echo
fi

bench_window 1300 12 1 2 0
bench_window "${VELKARO_BENCH_FILES:-10000}" "${VELKARO_BENCH_MEGABYTES:-100}" \
  "${VELKARO_BENCH_SEED:-1}" 2 1

# --- Select All and Copy of the large text, where X11 serves the selections;
# find in it.
platform=offscreen
launcher=()
if command -v xvfb-run > /dev/null; then
  platform=xcb
  launcher=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
QT_QPA_PLATFORM=$platform "${launcher[@]}" "$window" "$root" > "$report" 2>/dev/null ||
  die "the window's run failed: $(cat "$report")"
echo "select all, copy and find in the large text, on $platform:"
printf '  select all:        %s\n' "$(field "select all")"
printf '  copy:              %s\n' "$(field copy)"
printf '  clipboard read:    %s\n' "$(field "clipboard read")"
printf '  peak after copy:   %s\n' "$(field "peak after copy")"
printf '  find not found:    %s\n' "$(field "find not found")"
printf '  find last line:    %s\n' "$(field "find last line")"
printf '  go to path:line:   %s\n' "$(field "go to")"
find_all() { # NAME FIELD TARGET_MS
  local figure
  figure=$(field "find all $2")
  awk -v f="${figure%% ms*}" -v t="$3" -v name="$1" -v figure="$figure" 'BEGIN {
    printf "  %-18s %s (target %d ms: %s)\n", name ":", figure, t, (f <= t ? "met" : "MISSED") }'
}
find_all "find all, none" "not found" 200
find_all "find all, phrase" phrase 500
find_all "find all, regex" regex 300
# The tree's answers come from the same run, before the report is reused.
tree_answer() { # NAME FIELD
  local figure
  figure=$(field "$2")
  awk -v f="${figure%% ms*}" -v name="$1" -v figure="$figure" 'BEGIN {
    printf "  %-18s %s (target 20 ms: %s)\n", name ":", figure, (figure != "" && f <= 20 ? "met" : "MISSED") }'
}
tree_answer "f12" f12
tree_answer "go to dm path" "go to dm path"

# --- Find All of millions of matches in one file of 5,000,000 lines.
lines_dir=$base/velkaro-bench-find-all-5000000
lines=$lines_dir/lines.dm
if [[ ! -s $lines ]]; then
  mkdir -p "$lines_dir"
  yes 'var xx = 1 +2;' | head -n 5000000 > "$lines.new"
  mv -- "$lines.new" "$lines"
fi
echo
echo "find all in $(du -m "$lines" | cut -f1) MB of 5,000,000 lines, offscreen:"
find_all_lines() { # NAME MODE TEXT
  QT_QPA_PLATFORM=offscreen "$window" "$2" "$3" "$lines" > "$report" 2>/dev/null ||
    die "the window's Find All failed: $(cat "$report")"
  local gap
  gap=$(field "find all repaints" | sed 's/.*longest gap \([0-9.]*\) ms/\1/')
  printf '  %-8s %s\n' "$1:" "$(field "find all")"
  awk -v g="$gap" -v peak="$(field "find all peak")" 'BEGIN {
    printf "           longest gap %.1f ms (target 50 ms: %s), peak %s\n", g,
      (g <= 50 ? "met" : "MISSED"), peak }'
}
find_all_lines '";"' --find-all ';'
find_all_lines '" "' --find-all ' '
find_all_lines '"x*"' --find-all-regex 'x*'

# --- Begin as the compiler reads, against Begin by default.
large_cache=$cache
compiled_project
cd "$compiled"
plain_ms=()
compiled_ms=()
panels_of() { echo "$(field "panel 1")|$(field "panel 2")|$(field "panel 3")"; }
for ((run = 1; run <= runs; ++run)); do
  "$window" --begin "$root" > "$report" 2>/dev/null || die "the window's run failed: $(cat "$report")"
  plain_ms+=("$(field run | cut -d' ' -f1)")
  plain_panels=$(panels_of)
  "$window" --begin --as-compiled "$root" > "$report" 2>/dev/null ||
    die "the window's run as compiled failed: $(cat "$report")"
  compiled_ms+=("$(field run | cut -d' ' -f1)")
  [[ $(panels_of) == "$plain_panels" ]] ||
    die "as compiled the window ended with '$(panels_of)', by default '$plain_panels'"
done
awk -v p="$(median "${plain_ms[@]}")" -v c="$(median "${compiled_ms[@]}")" \
  -v pl="${plain_ms[*]}" -v cl="${compiled_ms[*]}" -v dir="$compiled" -v large="$large_cache" 'BEGIN {
  printf "\nBegin as the compiler reads, over %s (a copy of %s), same panels (checked):\n", dir, large
  printf "  Begin:             %s ms\n", pl
  printf "  as compiled:       %s ms\n", cl
  printf "Begin median:        %.1f ms\n", p
  printf "as-compiled median:  %.1f ms\n", c
  printf "ratio as-compiled/Begin: %.3f\n", c / p
  printf "target:              ratio <= 1.15: %s\n", (c / p <= 1.15) ? "met" : "MISSED"
}'
