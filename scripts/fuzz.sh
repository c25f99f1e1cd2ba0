#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each for a
# bounded time: fuzz.sh [SECONDS], 30 seconds each by default. Any crash,
# leak, sanitizer report or failed property fails the run and leaves the
# input in build-fuzz/findings/. New inputs go to build-fuzz/corpus/, the
# seeds in fuzz/corpus/ are only read.
set -euo pipefail
cd "$(dirname "$0")/.."
# Absolute paths throughout: two targets work from inside their own trees.
here="$PWD"
seconds="${1:-30}"
targets=(line_cutter include_line path_lookup include_walk object_tree compiler_reading)

cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j"$(nproc)"

# The targets build their trees here, so a crashed run leaves nothing behind
# elsewhere.
export TMPDIR="$here/build-fuzz/tmp"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
for target in "${targets[@]}"; do
  rm -rf "$TMPDIR"
  mkdir -p "$TMPDIR" "build-fuzz/corpus/$target" "build-fuzz/findings/$target"
  dict=()
  [ -f "fuzz/$target.dict" ] && dict=(-dict="$here/fuzz/$target.dict")
  echo "== $target: ${seconds}s"
  "build-fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$here/build-fuzz/findings/$target/" "${dict[@]}" \
    "$here/build-fuzz/corpus/$target" "$here/fuzz/corpus/$target" 2>"build-fuzz/$target.log" || {
    tail -n 60 "build-fuzz/$target.log"
    echo "fuzz: $target found a failing input, kept in build-fuzz/findings/$target/" >&2
    exit 1
  }
  grep -E "^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb)" \
    "build-fuzz/$target.log" || true
done
rm -rf "$TMPDIR"
