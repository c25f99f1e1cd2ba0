#!/usr/bin/env bash
# One Begin of the real window on a text past 2 GB, and whether its end is
# where it should be.
#
# Usage: bench/window/large_text_bench.sh BUILD_DIR
#
# The project is one file of 1,300,000 lines of 78 bytes and CR LF each
# (104,000,000 bytes, no include lines), included 22 times by a root file
# whose last line is a code line of 10 bytes: the text is 28,600,001 lines
# and 2,288,000,012 bytes, so its last lines start past 2^31. It is written
# to a cache folder velkaro-bench-large-text-<parameters> of the temporary
# folder ($TMPDIR where set), or reused from there. Then
#     velkaro-window-bench --end ROOT   (the window on the offscreen platform)
# runs Begin, presses Ctrl+Home and Ctrl+End in the code view, and this
# script prints Begin's time, the repaints, the longest time without one, the
# peak memory, the status panels, the editor's line count, the caret's byte
# and line, and the last line that holds more than its line end: its start,
# its text and its origin. Every line ends in CR LF, so the caret goes to the
# empty line after the last one, and the editor counts one line more than
# the status bar. Exits 1 when any of them is not what the project makes.
#
# Refuses to run with less than 6 GB of memory available: the editor's buffer
# grows by doubling, to 4 GiB for this text.
set -euo pipefail

die() {
  echo "large_text_bench: $*" >&2
  exit 1
}

(($# == 1)) || { sed -n '5p' "$0" | sed 's/^# //' >&2; exit 2; }
build=$(cd "$1" 2>/dev/null && pwd -P) || die "no build folder '$1'"
window=$build/bench/window/velkaro-window-bench
[[ -x $window ]] || die "$window is missing: build the tree first"

lines_per_file=1300000
line_bytes=78
includes=22
code_line='var/last=1'
include_line='#include "code\filler.dm"'
expected_lines=$((includes * lines_per_file + 1))
expected_bytes=$((includes * lines_per_file * (line_bytes + 2) + ${#code_line} + 2))
expected_files=$((includes + 1))

needed_kb=$((6 * 1024 * 1024))
available_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)
((available_kb >= needed_kb)) ||
  die "$((available_kb / 1024)) MB of memory available, $((needed_kb / 1024)) MB needed"

base=${TMPDIR:-/tmp}
cache=$base/velkaro-bench-large-text-l$lines_per_file-w$line_bytes-i$includes
root=$cache/project.dme
filler=$cache/code/filler.dm
if [[ -s $root && $(stat -c %s "$filler" 2>/dev/null) == $((lines_per_file * (line_bytes + 2))) ]]; then
  made=reused
else
  made=made
  [[ -e $cache ]] && rm -rf -- "$cache"
  work=$(mktemp -d "$base/velkaro-bench-new.XXXXXX")
  trap 'rm -rf -- "$work"' EXIT
  echo "Writing $includes includes of a file of $lines_per_file lines ..." >&2
  mkdir "$work/code"
  # Each line numbered, so no two are alike.
  awk -v lines="$lines_per_file" -v width="$line_bytes" 'BEGIN {
    fill = "src.update_icon() spawn(world.tick_lag) qdel(src) list/contents = list() for(var/i)"
    for (n = 1; n <= lines; ++n) {
      head = sprintf("var/filler_%07d = ", n)
      printf "%s%s\r\n", head, substr(fill, 1, width - length(head))
    }
  }' > "$work/code/filler.dm"
  for ((i = 0; i < includes; ++i)); do printf '%s\r\n' "$include_line"; done > "$work/project.dme"
  printf '%s\r\n' "$code_line" >> "$work/project.dme"
  # Another run may have put the same project there meanwhile: keep that one.
  mv -T -- "$work" "$cache" 2>/dev/null || rm -rf -- "$work"
  trap - EXIT
fi
[[ $(stat -c %s "$filler") == $((lines_per_file * (line_bytes + 2))) ]] ||
  die "$filler is not $((lines_per_file * (line_bytes + 2))) bytes"

report=$(mktemp)
trap 'rm -f -- "$report"' EXIT
field() { sed -n "s/^$1: *//p" "$report"; }
load=$(cut -d' ' -f1-3 /proc/loadavg)
QT_QPA_PLATFORM=offscreen "$window" --end "$root" > "$report" 2>&1 ||
  die "the window's run failed: $(tail -n 5 "$report")"

failed=()
# check WHAT ACTUAL EXPECTED
check() { [[ $2 == "$3" ]] || failed+=("$1 is '$2', expected '$3'"); }
check "panel 1" "$(field "panel 1")" "Line Count: $expected_lines"
check "panel 2" "$(field "panel 2")" "Total Bytes: $expected_bytes"
check "panel 3" "$(field "panel 3")" "Total Files: $expected_files"
check "the editor's line count" "$(field "editor lines")" $((expected_lines + 1))
check "the editor's length" "$(field "text length")" "$expected_bytes"
check "the caret after Ctrl+End" "$(field "ctrl+end" | sed 's/^[^,]*, //')" \
  "caret at byte $expected_bytes on line $expected_lines"
check "the last line" "$(field "last line")" $((expected_lines - 1))
check "the last line's start" "$(field "last line start")" $((expected_bytes - ${#code_line} - 2))
check "the last line's text" "$(field "last line text")" "$code_line"
check "the last line's origin" "$(field "last line origin")" "$root:$((includes + 1))"

cat << EOF
project:             $cache ($made)
load average:        $load at the start of the run
text:                $(field text)
Begin:               $(field run)
repaints:            $(field repaints)
longest gap:         $(field "longest gap")
peak memory:         $(field "peak memory")
status panels:       $(field "panel 1") | $(field "panel 2") | $(field "panel 3")
editor lines:        $(field "editor lines") (the status bar's and the empty one after the last CR LF)
ctrl+home:           $(field "ctrl+home")
ctrl+end:            $(field "ctrl+end")
last line:           $(field "last line"), from byte $(field "last line start"): $(field "last line text")
last line origin:    $(field "last line origin")
EOF
if ((${#failed[@]})); then
  printf 'WRONG: %s\n' "${failed[@]}"
  exit 1
fi
echo "checks:              all met"
