#!/usr/bin/env bash
# Times one Begin of the window built for Windows, under Wine, against the
# Linux window's, on the 12 MB project of bench/window/window_bench.sh, and
# both flatteners beside them.
#
# Usage: bench/window/wine_bench.sh LINUX_BUILD WINDOWS_TREE [RUNS]
#
# LINUX_BUILD is a Linux build folder (build/), WINDOWS_TREE the Windows tree
# scripts/windows_test.sh builds (build-windows/tree/), in whose Wine prefix
# (build-windows/wine-prefix/) the Windows programs run, with the DLLs of
# scripts/windows_qt.sh. Alternates RUNS (default 5) rounds of
#     velkaro-flatten ROOT > /dev/null            (Linux, then under Wine)
#     velkaro-window-bench ROOT                   (Linux, then under Wine)
# all on Qt's offscreen platform, checks each window's panels against the
# generator's counts, and prints the medians and the window's ratio under
# Wine to Linux against its target of 4. Then what the flattener asks of
# Wine's server: its requests a file, from a server that traces them
# (WINEDEBUG=+server), and the server's CPU time a request, over RUNS
# untraced runs of the project against as many of a one-line root.
set -euo pipefail

usage() {
  sed -n '7p' "$0" | sed 's/^# //' >&2
  exit 2
}
die() {
  echo "wine_bench: $*" >&2
  exit 1
}

(($# >= 2 && $# <= 3)) || usage
runs=${3:-5}
[[ $runs =~ ^[1-9][0-9]*$ ]] || usage
source_dir=$(cd "$(dirname "$0")/../.." && pwd -P)
linux=$(cd "$1" && pwd -P) || die "no build folder '$1'"
tree=$(cd "$2" && pwd -P) || die "no Windows tree '$2'"
generate=$linux/bench/velkaro-generate-project
for tool in "$generate" "$linux/flatten/velkaro-flatten" "$linux/bench/window/velkaro-window-bench" \
  "$tree/flatten/velkaro-flatten.exe" "$tree/bench/window/velkaro-window-bench.exe"; do
  [[ -x $tool || -f $tool ]] || die "$tool is missing: build both trees first"
done
qt_prefix=$(bash "$source_dir/scripts/windows_qt.sh" | tail -n 1)

export WINEPREFIX=${WINEPREFIX:-$(dirname "$tree")/wine-prefix} WINEDEBUG=-all
windows_path() { echo "Z:${1//\//\\}"; }
runtime_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
export WINEPATH="$(windows_path "$qt_prefix/bin");$(windows_path "$qt_prefix/lib");$(windows_path \
  "$runtime_dir");$(windows_path /usr/x86_64-w64-mingw32/lib)"
# One Wine server for all the rounds, so no round pays for Wine's start; it
# and Wine's services keep no pipe of the caller open. It runs behind this
# script, so that its CPU time can be read; TRACE takes what it writes.
start_server() {  # start_server TRACE: sets server_pid
  wineserver -f -p </dev/null >/dev/null 2>"$1" &
  server_pid=$!
  until [[ -S /proc/$server_pid/cwd/socket ]]; do
    kill -0 "$server_pid" 2>/dev/null || die "Wine's server did not start (is one running in $WINEPREFIX?)"
    sleep 0.05
  done
  wine wineboot >/dev/null 2>&1
}
stop_server() {
  wineserver -k 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
}
start_server /dev/null

source "$source_dir/bench/bench_project.sh"
bench_project "$generate" 1300 12 1
report=$(mktemp)
scratch=$(mktemp -d)
trap 'rm -rf -- "$report" "$scratch"; stop_server' EXIT
# Under Wine the lines end in CR LF.
field() { tr -d '\r' <"$report" | sed -n "s/^$1: *//p"; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
expected="Line Count: $(summary "Expected Line Count")|Total Bytes: $(summary "Expected Total Bytes")|Total Files: $(summary "Expected Total Files")"
wine_root=$(windows_path "$cache/$root")

elapsed_ms() {  # elapsed_ms COMMAND...: the command's time, its output dropped
  local start
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || die "$* failed"
  echo $((($(date +%s%N) - start) / 1000000))
}
window_ms() {  # window_ms COMMAND...: the Begin the window bench reports
  "$@" >"$report" 2>/dev/null || die "the window's run failed: $(cat "$report")"
  local panels
  panels="$(field "panel 1")|$(field "panel 2")|$(field "panel 3")"
  [[ $panels == "$expected" ]] || die "the window ended with '$panels', expected '$expected'"
  field run | cut -d' ' -f1
}

# Warm the page cache and Wine's own files.
elapsed_ms "$linux/flatten/velkaro-flatten" "$root" >/dev/null
elapsed_ms wine "$tree/flatten/velkaro-flatten.exe" "$wine_root" >/dev/null
linux_flatten=() wine_flatten=() linux_window=() wine_window=()
for ((run = 1; run <= runs; ++run)); do
  linux_flatten+=("$(elapsed_ms "$linux/flatten/velkaro-flatten" "$root")")
  wine_flatten+=("$(elapsed_ms wine "$tree/flatten/velkaro-flatten.exe" "$wine_root")")
  linux_window+=("$(QT_QPA_PLATFORM=offscreen window_ms "$linux/bench/window/velkaro-window-bench" "$root")")
  wine_window+=("$(WINEQT_QPA_PLATFORM=offscreen window_ms wine "$tree/bench/window/velkaro-window-bench.exe" "$wine_root")")
done

# The server's work for a file: a one-line root costs what every run costs.
printf 'one line\n' >"$scratch/one.dme"
one_root=$(windows_path "$scratch/one.dme")
server_ticks() { awk '{ print $14 + $15 }' "/proc/$server_pid/stat"; }
flatten_ticks() {  # flatten_ticks ROOT: the server's CPU ticks over RUNS runs of the flattener
  local before
  before=$(server_ticks)
  for ((run = 1; run <= runs; ++run)); do
    wine "$tree/flatten/velkaro-flatten.exe" "$1" >/dev/null 2>&1 || die "the flattener failed on $1"
  done
  echo $(($(server_ticks) - before))
}
project_ticks=$(flatten_ticks "$wine_root")
one_ticks=$(flatten_ticks "$one_root")
# The flattener's requests, each answered once, from its thread: the one the
# process start in its part of the trace names.
stop_server
start_server "$scratch/trace"
requests() {  # requests ROOT: the requests of one traced run of the flattener
  local from
  from=$(($(wc -l <"$scratch/trace") + 1))
  # Not to /dev/null: where standard error goes there, Wine traces nothing.
  WINEDEBUG=+server wine "$tree/flatten/velkaro-flatten.exe" "$1" >/dev/null 2>"$scratch/err" ||
    die "the traced flattener failed on $1: $(cat "$scratch/err")"
  tail -n "+$from" "$scratch/trace" | awk '
    / init_first_thread\(\) = 0 / { match($0, /tid=[0-9a-f]+/); tid = substr($0, RSTART + 4, RLENGTH - 4) }
    tid != "" && $1 == tid ":" && $2 ~ /^[a-z_]+\(\)$/ && $3 == "=" { ++n }
    END { print n + 0 }'
}
project_requests=$(requests "$wine_root")
one_requests=$(requests "$one_root")
files=$(summary "Expected Total Files")

awk -v dir="$cache" -v runs="$runs" -v lf="${linux_flatten[*]}" -v wf="${wine_flatten[*]}" \
  -v pr="$project_requests" -v or="$one_requests" -v files="$files" \
  -v pt="$project_ticks" -v ot="$one_ticks" -v hz="$(getconf CLK_TCK)" \
  -v lw="${linux_window[*]}" -v ww="${wine_window[*]}" \
  -v mlf="$(median "${linux_flatten[@]}")" -v mwf="$(median "${wine_flatten[@]}")" \
  -v mlw="$(median "${linux_window[@]}")" -v mww="$(median "${wine_window[@]}")" 'BEGIN {
  printf "project:                  %s\n", dir
  printf "runs:                     %d of each, alternating\n", runs
  printf "  flatten, Linux:         %s ms (the whole process)\n", lf
  printf "  flatten, under Wine:    %s ms (the whole process)\n", wf
  printf "  window Begin, Linux:    %s ms\n", lw
  printf "  window Begin, Wine:     %s ms\n", ww
  printf "flatten medians:          %.1f ms Linux, %.1f ms under Wine\n", mlf, mwf
  printf "window Begin medians:     %.1f ms Linux, %.1f ms under Wine\n", mlw, mww
  printf "ratio Wine/Linux, Begin:  %.2f (target <= 4: %s)\n", mww / mlw, (mww / mlw <= 4 ? "met" : "MISSED")
  printf "server requests, flatten: %d for the project, %d for a one-line root\n", pr, or
  printf "  a file:                 %.2f\n", (pr - or) / (files - 1)
  printf "server CPU, flatten:      %.0f ms over %d runs of the project, %.0f ms of the one-line root\n", pt * 1000 / hz, runs, ot * 1000 / hz
  printf "  a request:              %.1f us\n", (pt - ot) * 1e6 / hz / runs / (pr - or)
}'
