# Sourced by the benchmarks: the generated project they share, made once per
# set of parameters and generator and kept in the temporary folder.
#
# bench_project GENERATOR FILES MEGABYTES SEED sets
#   cache   the project's folder, velkaro-bench-f<files>-m<MB>-s<seed>-g<sum>
#   root    the root file, relative to cache (the caller is left in cache)
#   reused  yes when an earlier run had made it
#   base    the temporary folder, for the caller's own scratch files
# and summary NAME gives a count the generator wrote ("Project Lines", ...).
# compiled_project, after it, sets
#   compiled  a copy of the project whose near-miss directives (#define TEXT,
#             # include "TEXT", #include<TAB>"TEXT") are made ones the
#             compiler's reading can read, made once beside it
# The caller defines die.

bench_project() {
  local generate=$1 files=$2 megabytes=$3 seed=$4 work generator_sum
  base=$(dirname "$(mktemp -u)")
  generator_sum=$(cksum < "$generate" | cut -d' ' -f1)
  cache=$base/velkaro-bench-f$files-m$megabytes-s$seed-g$generator_sum
  reused=yes
  if [[ ! -s $cache/summary.txt || ! -s $cache/order.txt || ! -s $cache/root.txt ]]; then
    reused=no
    [[ -e $cache ]] && rm -rf -- "$cache"
    work=$(mktemp -d "$base/velkaro-bench-new.XXXXXX")
    echo "Generating $files files, $megabytes MB (seed $seed) ..." >&2
    if ! (cd "$work" && "$generate" --files "$files" --megabytes "$megabytes" --seed "$seed" \
      --order order.txt project > root.txt 2> summary.txt); then
      local why
      why=$(cat "$work/summary.txt")
      rm -rf -- "$work"
      die "generator failed: $why"
    fi
    # Another run may have put the same project there meanwhile: keep that one.
    mv -T -- "$work" "$cache" 2>/dev/null || rm -rf -- "$work"
  fi
  cd "$cache"
  root=$(cat root.txt)
  [[ -f $root ]] || die "$cache/$root is missing"
}

summary() {
  local value
  value=$(sed -n "s/^$1: //p" "$cache/summary.txt")
  [[ -n $value ]] || die "no '$1' in $cache/summary.txt"
  echo "$value"
}

compiled_project() {
  local work
  compiled=$cache.as-compiled
  if [[ ! -s $compiled/$root ]]; then
    work=$(mktemp -d "$base/velkaro-bench-new.XXXXXX")
    cp -R -- "$cache/project" "$work/project"
    find "$work/project" -type f -name '*.dm*' -exec sed -i -E \
      -e 's/^#define /#define BENCH_DEFINE /' -e 's/^# include /#pragma include /' \
      -e 's/^#include\t/#pragma\t/' {} +
    mv -T -- "$work" "$compiled" 2>/dev/null || rm -rf -- "$work"
  fi
}
