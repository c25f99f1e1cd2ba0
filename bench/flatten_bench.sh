#!/usr/bin/env bash
# Times velkaro-flatten against cat reading the same files.
#
# Usage: bench/flatten_bench.sh BUILD_DIR [RUNS]
#
# Generates a synthetic project with BUILD_DIR/bench/velkaro-generate-project
# (10,000 files, 100 MB, about 3,000,000 lines), or reuses the one an earlier
# run made with the same parameters and generator, kept in
# ${TMPDIR:-/tmp}/velkaro-bench-<parameters>. Warms the page cache, checks the
# flattener's output once against the generator's counts, then alternates
# RUNS (default 7) timings of
#     velkaro-flatten ROOT | cat > /dev/null
#     xargs -d '\n' tail -q -n +1 < ORDER | cat > /dev/null   (the peer)
#     velkaro-flatten ROOT > /dev/null
#     xargs -d '\n' cat < ORDER > /dev/null     (one cat over all files)
# and prints the medians, the ratio of the flattener to its peer through a
# pipe (target 0.6) and to cat, the flattener's CPU time in the pipe (user
# and system, from /usr/bin/time, Debian package "time"; target 0.2 s), its
# throughput, its peak memory (max RSS from /usr/bin/time -v) and its system
# calls per file (strace -c, where installed; target 5), each call's count
# shared out over the files read.
#
# Then the compiler's reading: the generator's near misses of the include
# marker that the compiler would take as directives ("#define TEXT",
# "# include "TEXT"", "#include<TAB>"TEXT"") are made valid ones in a copy of
# the project kept beside it ("#define BENCH_DEFINE TEXT", "#pragma ..."),
# which both readings then read to the same text (checked), and RUNS
# alternated timings of
#     velkaro-flatten ROOT > /dev/null
#     velkaro-flatten --as-compiled ROOT > /dev/null
#     velkaro-flatten --definitions ROOT > /dev/null
#     velkaro-flatten --as-compiled --definitions ROOT > /dev/null
# over the copy give the option's cost, with and without the object tree
# (which, as compiled, also reads what macros used at the object level
# expand to).
#
# VELKARO_BENCH_FILES, VELKARO_BENCH_MEGABYTES and VELKARO_BENCH_SEED change
# the project's parameters.
set -euo pipefail

usage() {
  sed -n '4p' "$0" | sed 's/^# //' >&2
  exit 2
}
die() {
  echo "flatten_bench: $*" >&2
  exit 1
}

(($# >= 1 && $# <= 2)) || usage
runs=${2:-7}
[[ $runs =~ ^[1-9][0-9]*$ ]] || usage
build=$(cd "$1" 2>/dev/null && pwd -P) || die "no build folder '$1'"
flatten=$build/flatten/velkaro-flatten
generate=$build/bench/velkaro-generate-project
[[ -x $flatten ]] || die "$flatten is missing: build the tree first"
[[ -x $generate ]] || die "$generate is missing: build the tree first"

files=${VELKARO_BENCH_FILES:-10000}
megabytes=${VELKARO_BENCH_MEGABYTES:-100}
seed=${VELKARO_BENCH_SEED:-1}
source "$(dirname "$0")/bench_project.sh"
bench_project "$generate" "$files" "$megabytes" "$seed"

project_files=$(summary "Project Files")
project_lines=$(summary "Project Lines")
project_bytes=$(summary "Project Bytes")
expected_lines=$(summary "Expected Line Count")
expected_stats_bytes=$(summary "Expected Total Bytes")
expected_files=$(summary "Expected Total Files")
expected_output=$(summary "Expected Output Bytes")
[[ $(wc -l < order.txt) -eq $project_files ]] || die "order.txt does not list $project_files files"

# --- cat's command line: all files to one cat. xargs batches 128 KiB of
# arguments by default; -s raises that to what the system takes, and the
# check below makes sure it is one invocation.
arg_max=$(xargs --show-limits < /dev/null 2>&1 |
  sed -n 's/^Maximum length of command we could actually use: //p')
[[ $arg_max =~ ^[0-9]+$ ]] || arg_max=131072
cat_command() { xargs -d '\n' -s "$arg_max" cat < order.txt; }
# A reference reader besides cat: GNU cat allocates (mmaps) and frees its
# 128 KiB buffer for every file, which costs page faults and a TLB flush per
# file; tail -n +1 reads through a fixed 8 KiB buffer. Shown, not targeted.
tail_command() { xargs -d '\n' -s "$arg_max" tail -q -n +1 < order.txt; }
invocations=$(xargs -d '\n' -s "$arg_max" sh -c 'echo "$#"' sh < order.txt)
[[ $invocations == "$project_files" ]] ||
  die "cat would not be one invocation over $project_files files (xargs gave batches: $(echo $invocations))"

# --- Warm the page cache (and the binaries), then check the output once.
cat_command > /dev/null
"$flatten" "$root" > /dev/null

check_dir=$(mktemp -d "$base/velkaro-bench-check.XXXXXX")
trap 'rm -rf -- "$check_dir"' EXIT
read -r out_lines out_bytes < <("$flatten" --stats "$root" 2> "$check_dir/stats" | wc -l -c)
stat_value() { sed -n "s/^$1: //p" "$check_dir/stats"; }
[[ $out_lines -eq $expected_lines ]] ||
  die "flattened text has $out_lines lines, the generator expected $expected_lines"
[[ $out_bytes -eq $expected_output ]] ||
  die "flattened text has $out_bytes bytes, the generator expected $expected_output"
[[ $(stat_value "Line Count") == "$expected_lines" &&
   $(stat_value "Total Bytes") == "$expected_stats_bytes" &&
   $(stat_value "Total Files") == "$expected_files" ]] ||
  die "--stats gave '$(tr '\n' ' ' < "$check_dir/stats")', expected $expected_lines lines," \
    "$expected_stats_bytes bytes, $expected_files files"
# The same count straight from the files: every line but the include lines.
direct_lines=$(cat_command | grep -Fvc '#include "')
[[ $direct_lines -eq $expected_lines ]] ||
  die "the files hold $direct_lines lines besides include lines, the generator said $expected_lines"
# Every generated file starts with a comment naming it: in the flattened text
# they must come in the order cat reads the files.
"$flatten" "$root" | sed -En 's#^// ((code|interface)/[^ ]*\.dm)( - .*)?$#project/\1#p' \
  > "$check_dir/walk"
tail -n +2 order.txt | cmp -s - "$check_dir/walk" ||
  die "the flattener's walk order differs from order.txt"

# --- Timings, alternating. EPOCHREALTIME (bash 5) reads the clock without a
# fork; date +%s%N is the fallback.
if [[ -n ${EPOCHREALTIME:-} ]]; then
  now_us() { local t=${EPOCHREALTIME//[.,]/}; now=$((10#$t)); }
else
  now_us() { now=$(($(date +%s%N) / 1000)); }
fi
# timed ARRAY COMMAND...: runs the command, output dropped, and appends its
# wall time in microseconds to the array.
timed() {
  local -n times=$1
  shift
  now_us; local start=$now
  "$@" > /dev/null
  now_us; times+=($((now - start)))
}
tail_command > /dev/null
flatten_us=()
cat_us=()
pipe_us=()
peer_us=()
cpu_s=()
for ((run = 1; run <= runs; ++run)); do
  now_us; start=$now
  { /usr/bin/time -f '%U %S' -o "$check_dir/cpu" "$flatten" "$root"; } | cat > /dev/null
  now_us; pipe_us+=($((now - start)))
  cpu_s+=("$(awk '{ print $1 + $2 }' "$check_dir/cpu")")
  now_us; start=$now
  tail_command | cat > /dev/null
  now_us; peer_us+=($((now - start)))
  now_us; start=$now
  "$flatten" "$root" > /dev/null
  now_us; flatten_us+=($((now - start)))
  now_us; start=$now
  cat_command > /dev/null
  now_us; cat_us+=($((now - start)))
done

median_ms() {
  printf '%s\n' "$@" | sort -n |
    awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m / 1000 }'
}
list_ms() { printf '%s\n' "$@" | awk '{ printf "%s%.1f", (NR > 1 ? " " : ""), $1 / 1000 }'; }
flatten_ms=$(median_ms "${flatten_us[@]}")
cat_ms=$(median_ms "${cat_us[@]}")
pipe_ms=$(median_ms "${pipe_us[@]}")
peer_ms=$(median_ms "${peer_us[@]}")
cpu_median=$(printf '%s\n' "${cpu_s[@]}" | sort -g |
  awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')

# --- System calls of one more run, shared out over the files read.
calls="n/a (strace missing: install package strace)"
calls_total=
if command -v strace > /dev/null; then
  strace -c -f -o "$check_dir/strace" "$flatten" "$root" > /dev/null
  calls_total=$(awk '$NF == "total" { print $4 }' "$check_dir/strace")
  calls=$(awk -v files="$project_files" '$1 ~ /^[0-9.]+$/ && $NF != "total" && NF >= 5 {
      n = $4; name = $NF; if (n / files >= 0.05) printf "%s%s %.2f", (out++ ? ", " : ""), name, n / files }
    END { printf "\n" }' "$check_dir/strace")
fi

# --- Peak memory of one more run.
peak="n/a (/usr/bin/time missing: install package time)"
peak_kb=
if [[ -x /usr/bin/time ]]; then
  /usr/bin/time -v "$flatten" "$root" > /dev/null 2> "$check_dir/time"
  peak_kb=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$check_dir/time")
  peak=$(awk -v k="$peak_kb" 'BEGIN { printf "%.1f MB (%d KiB max RSS)", k / 1024, k }')
fi

awk -v f="$flatten_ms" -v c="$cat_ms" -v p="$pipe_ms" -v q="$peer_ms" -v pl="$(list_ms "${pipe_us[@]}")" \
  -v ql="$(list_ms "${peer_us[@]}")" -v cpu="$cpu_median" -v cpul="${cpu_s[*]}" -v calls="$calls" \
  -v calls_total="$calls_total" -v bytes="$project_bytes" -v out="$out_bytes" \
  -v lines="$out_lines" -v files="$project_files" -v plines="$project_lines" \
  -v dir="$cache" -v reused="$reused" -v runs="$runs" -v peak="$peak" -v peak_kb="$peak_kb" \
  -v fl="$(list_ms "${flatten_us[@]}")" -v cl="$(list_ms "${cat_us[@]}")" 'BEGIN {
  printf "project:            %s (reused: %s)\n", dir, reused
  printf "                    %d files, %d lines, %.1f MB\n", files, plines, bytes / 1e6
  printf "flattened:          %d lines, %d bytes (%.1f MB), checked\n", lines, out, out / 1e6
  printf "runs:               %d of each, alternating\n", runs
  printf "  flatten | cat:    %s ms\n", pl
  printf "  tail -q -n +1 | cat: %s ms (the peer)\n", ql
  printf "  flatten CPU:      %s s (user and system, in the pipe)\n", cpul
  printf "  velkaro-flatten:  %s ms (to /dev/null)\n", fl
  printf "  cat:              %s ms (to /dev/null)\n", cl
  printf "pipe medians:       flatten %.1f ms, tail %.1f ms\n", p, q
  printf "ratio flatten/tail: %.3f through a pipe\n", p / q
  printf "flatten CPU median: %.2f s\n", cpu
  printf "/dev/null medians:  flatten %.1f ms, cat %.1f ms, ratio flatten/cat %.3f\n", f, c, f / c
  printf "flatten throughput: %.1f MB/s of project read (%.1f MB/s of output)\n", bytes / 1e6 / (f / 1000), out / 1e6 / (f / 1000)
  printf "flatten peak mem:   %s\n", peak
  if (calls_total != "") printf "system calls:       %.2f a file in all (%d), per call: %s\n", calls_total / files, calls_total, calls
  else printf "system calls:       %s\n", calls
  ratio_ok = (p / q <= 0.6) ? "met" : "MISSED"
  cpu_ok = (cpu <= 0.2) ? "met" : "MISSED"
  calls_ok = (calls_total == "") ? "unknown" : ((calls_total / files <= 5) ? "met" : "MISSED")
  peak_ok = (peak_kb == "") ? "unknown" : ((peak_kb + 0 < 65536) ? "met" : "MISSED")
  printf "targets:            flatten/tail <= 0.60: %s, CPU <= 0.20 s: %s, calls a file <= 5: %s, peak memory < 64 MB: %s\n", ratio_ok, cpu_ok, calls_ok, peak_ok
}'

# --- The compiler's reading, over a copy whose directives it can read.
compiled_project
cd "$compiled"
"$flatten" "$root" > "$check_dir/plain"
"$flatten" --as-compiled "$root" > "$check_dir/compiled" ||
  die "--as-compiled ended with an error over $compiled"
cmp -s "$check_dir/plain" "$check_dir/compiled" ||
  die "--as-compiled read $compiled to another text than the default reading"
directives=$(grep -c '^#' "$check_dir/plain")
rm -f -- "$check_dir/plain" "$check_dir/compiled"
plain_us=()
compiled_us=()
definitions_us=()
compiled_definitions_us=()
for ((run = 1; run <= runs; ++run)); do
  timed plain_us "$flatten" "$root"
  timed compiled_us "$flatten" --as-compiled "$root"
  timed definitions_us "$flatten" --definitions "$root"
  timed compiled_definitions_us "$flatten" --as-compiled --definitions "$root"
done
awk -v p="$(median_ms "${plain_us[@]}")" -v c="$(median_ms "${compiled_us[@]}")" \
  -v d="$(median_ms "${definitions_us[@]}")" -v cd="$(median_ms "${compiled_definitions_us[@]}")" \
  -v pl="$(list_ms "${plain_us[@]}")" -v cl="$(list_ms "${compiled_us[@]}")" \
  -v dl="$(list_ms "${definitions_us[@]}")" -v cdl="$(list_ms "${compiled_definitions_us[@]}")" \
  -v dir="$compiled" -v directives="$directives" 'BEGIN {
  printf "as compiled:        %s, %d directive lines, same text (checked)\n", dir, directives
  printf "  velkaro-flatten:  %s ms\n", pl
  printf "  --as-compiled:    %s ms\n", cl
  printf "  --definitions:    %s ms\n", dl
  printf "  --as-compiled --definitions: %s ms\n", cdl
  printf "plain median:       %.1f ms\n", p
  printf "as-compiled median: %.1f ms\n", c
  printf "ratio as-compiled/plain: %.3f\n", c / p
  printf "definitions median: %.1f ms, as compiled %.1f ms, ratio %.3f\n", d, cd, cd / d
  printf "target:             ratio <= 1.15: %s\n", (c / p <= 1.15) ? "met" : "MISSED"
}'
