#!/usr/bin/env bash
# Peak memory under load.
#
# Usage: bench/memory_bench.sh BUILD_DIR
#
# Generates projects of 10 MB, 100 MB and 1 GB, each of 10,000 files, with
# BUILD_DIR/bench/velkaro-generate-project, one at a time in a mktemp folder
# under ${TMPDIR:-/tmp} that is removed at the end, and prints the peak
# memory (max RSS from /usr/bin/time -v, Debian package "time") of
#     velkaro-flatten ROOT > /dev/null
# for each, beside the largest file, which the walk holds whole while it
# reads it. The flattener streams the text, so its peak must stay flat: the
# spread (largest peak over smallest, less one) is printed and the script
# exits 1 when it is over 10 %.
#
# Where BUILD_DIR has bench/window/velkaro-window-bench, the real window is run
# offscreen over the 10 MB and the 100 MB project too, and its peak memory is
# printed against the size of the text it shows.
set -euo pipefail

die() {
  echo "memory_bench: $*" >&2
  exit 1
}

(($# == 1)) || { sed -n '4p' "$0" | sed 's/^# //' >&2; exit 2; }
build=$(cd "$1" 2>/dev/null && pwd -P) || die "no build folder '$1'"
flatten=$build/flatten/velkaro-flatten
generate=$build/bench/velkaro-generate-project
window=$build/bench/window/velkaro-window-bench
[[ -x $flatten ]] || die "$flatten is missing: build the tree first"
[[ -x $generate ]] || die "$generate is missing: build the tree with VELKARO_BENCH=ON"
[[ -x /usr/bin/time ]] || die "/usr/bin/time is missing (Debian package time)"

sizes=(10 100 1000)
files=10000
limit_percent=10

base=${TMPDIR:-/tmp}
# The largest project, with room to spare for the file system's own use.
needed_kb=$((1500 * 1024))
free_kb=$(df -Pk "$base" | awk 'NR == 2 { print $4 }')
((free_kb >= needed_kb)) || die "$base has $((free_kb / 1024)) MB free, $((needed_kb / 1024)) MB needed"
work=$(mktemp -d "$base/velkaro-memory-XXXXXX")
trap 'rm -rf "$work"' EXIT

peak_kb() { awk -F': ' '/Maximum resident set size/ { print $2 }' "$1"; }

printf '%-8s %8s %10s %12s %12s\n' project files lines "peak RSS" "largest file"
peaks=()
window_lines=()
for megabytes in "${sizes[@]}"; do
  project=$work/p$megabytes
  root=$("$generate" --files "$files" --megabytes "$megabytes" "$project" 2>"$work/generate.txt")
  /usr/bin/time -v "$flatten" --stats "$root" >/dev/null 2>"$work/flatten.txt" ||
    die "velkaro-flatten failed on the $megabytes MB project: $(tail -n 3 "$work/flatten.txt")"
  peak=$(peak_kb "$work/flatten.txt")
  peaks+=("$peak")
  lines=$(awk -F': ' '/^Line Count/ { print $2 }' "$work/flatten.txt")
  largest=$(find "$project" -type f -printf '%s\n' | sort -n | tail -n 1)
  printf '%-8s %8s %10s %9.1f MB %9.1f MB\n' "$megabytes MB" "$files" "$lines" \
    "$(awk "BEGIN { print $peak / 1024 }")" "$(awk "BEGIN { print $largest / 1048576 }")"
  if [[ -x $window && $megabytes -le 100 ]]; then
    QT_QPA_PLATFORM=offscreen "$window" "$root" >"$work/window.txt" 2>&1 ||
      die "velkaro-window-bench failed: $(tail -n 3 "$work/window.txt")"
    window_lines+=("$(awk -v project="$megabytes MB" '
      /^text:/ { text = $2 }
      /^peak memory:/ { peak = $3; before = substr($5, 2) }
      END { printf "%-8s %9.1f MB %9.1f MB %9.1f MB %8.2f\n", project, text, peak, before,
                   (peak - before) / text }' "$work/window.txt")")
  fi
  rm -rf "$project"
done

low=$(printf '%s\n' "${peaks[@]}" | sort -n | head -n 1)
high=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -n 1)
spread=$(awk "BEGIN { print ($high / $low - 1) * 100 }")
printf 'flattener spread: %.1f %% (limit %d %%)\n' "$spread" "$limit_percent"

if [[ -x $window ]]; then
  echo
  echo "the window, offscreen: its growth over the start, per byte of text"
  printf '%-8s %12s %12s %12s %8s\n' project text "peak RSS" "at start" growth
  printf '%s\n' "${window_lines[@]}"
  printf '%s\n' "${window_lines[@]}" | awk '
    NR == 1 { first = $NF } { last = $NF }
    END { print (last <= first * 1.1 ? "the window grows with the text and no faster" \
                                     : "the window grows faster than the text") }'
else
  echo "window: $window is missing, not measured"
fi

if awk "BEGIN { exit !($spread > $limit_percent) }"; then
  echo "memory_bench: the flattener's peak memory grew by more than $limit_percent %" >&2
  exit 1
fi
