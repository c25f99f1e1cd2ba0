#!/usr/bin/env bash
# What reading the object tree costs Begin: the window's Begin against that
# of a build whose window feeds the tree nothing, and that build against
# itself, which says how small a difference the machine can show.
#
# Usage: bench/window/tree_cost_bench.sh BUILD_DIR BASELINE_BUILD_DIR RUNS ROOT...
#
# BASELINE_BUILD_DIR is a build of the same code whose TMainForm::Run hands
# the walk the code view's text and the run's origins themselves rather than
# the tree's targets (a one-line change), so that the two differ in the
# tree's reading alone. Each of RUNS rounds, for each ROOT (a root file, by
# its absolute path), times one Begin (velkaro-window-bench --begin) of the
# build, of the baseline and of the baseline again, in an order that turns
# from round to round, and prints the medians, the processor time of the
# walk's thread (its median) and two ratios: with the tree against without,
# checked against the tree's target (at most 1.10), and the baseline against
# itself, which would be 1 on a machine whose processors run alike from one
# second to the next. Each ratio also as the median of the rounds' own
# ratios, the three Begins of a round being close in time: it moves less
# where the machine's speed drifts from round to round.
set -euo pipefail

die() {
  echo "tree_cost_bench: $*" >&2
  exit 1
}

(($# >= 4)) || {
  sed -n '6p' "$0" | sed 's/^# //' >&2
  exit 2
}
window=$(cd "$1" && pwd -P)/bench/window/velkaro-window-bench
baseline=$(cd "$2" && pwd -P)/bench/window/velkaro-window-bench
runs=$3
shift 3
[[ $runs =~ ^[1-9][0-9]*$ ]] || die "RUNS must be a positive number"
for tool in "$window" "$baseline"; do [[ -x $tool ]] || die "$tool is missing"; done

report=$(mktemp)
trap 'rm -f -- "$report"' EXIT
field() { sed -n "s/^$1: *//p" "$report"; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for root in "$@"; do
  [[ -f $root ]] || die "no root file '$root'"
  declare -A ms=() cpu=()
  for ((run = 0; run < runs; ++run)); do
    order=(tree none again)
    order=("${order[@]:run%3}" "${order[@]:0:run%3}")
    for which in "${order[@]}"; do
      tool=$baseline
      [[ $which == tree ]] && tool=$window
      QT_QPA_PLATFORM=offscreen "$tool" --begin "$root" > "$report" 2>/dev/null ||
        die "a run of $root failed"
      ms[$which]+="$(field run | cut -d' ' -f1) "
      cpu[$which]+="$(field "run's thread" | awk '{ print $1 + $4 }') "
    done
  done
  echo "root:                $root"
  for which in tree none again; do
    printf '  %-6s Begin:      %s ms\n' "$which" "${ms[$which]}"
  done
  # The rounds' own ratios: the lists hold the rounds in order.
  round_ratios() { paste -d' ' <(tr ' ' '\n' <<<"$1") <(tr ' ' '\n' <<<"$2") | awk 'NF == 2 { print $1 / $2 }'; }
  # shellcheck disable=SC2046
  paired_tree=$(median $(round_ratios "${ms[tree]}" "${ms[none]}"))
  # shellcheck disable=SC2046
  paired_again=$(median $(round_ratios "${ms[none]}" "${ms[again]}"))
  # shellcheck disable=SC2086
  awk -v t="$(median ${ms[tree]})" -v n="$(median ${ms[none]})" -v a="$(median ${ms[again]})" \
    -v tc="$(median ${cpu[tree]})" -v nc="$(median ${cpu[none]})" -v ac="$(median ${cpu[again]})" \
    -v pt="$paired_tree" -v pa="$paired_again" 'BEGIN {
    printf "medians:             tree %.1f, none %.1f, none again %.1f ms\n", t, n, a
    printf "walk thread:         tree %.1f, none %.1f, none again %.1f ms of processor time\n", tc, nc, ac
    printf "Begin with the tree / without: %.3f (target <= 1.10: %s)\n", t / n, (t / n <= 1.10 ? "met" : "MISSED")
    printf "Begin without / without again: %.3f (the machine'"'"'s own spread)\n", n / a
    printf "  the rounds'"'"' own ratios:    %.3f with the tree / without, %.3f without / without again\n\n", pt, pa }'
done
