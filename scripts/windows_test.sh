#!/usr/bin/env bash
# Cross-builds the library, the flattener and their tests for Windows in
# build-windows/ and runs the tests under Wine. GoogleTest is cross-built once
# into build-windows/googletest/ and the Wine prefix made once in
# build-windows/wine-prefix/; both are reused by later runs. The Linux build
# (build/) must exist: the flattener's Windows test compares against it.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
out=$source_dir/build-windows
toolchain=$source_dir/cmake/mingw-w64-x86_64.cmake
gtest_prefix=$out/googletest/install
linux_flatten=$source_dir/build/flatten/velkaro-flatten
jobs=$(nproc)

if [ ! -x "$linux_flatten" ]; then
  echo "windows_test.sh: build the Linux tree first (scripts/build.sh)" >&2
  exit 1
fi

if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  echo "Cross-building GoogleTest"
  cmake -S /usr/src/googletest -B "$out/googletest/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON \
    -DCMAKE_INSTALL_PREFIX="$gtest_prefix" >/dev/null
  cmake --build "$out/googletest/build" -j"$jobs" >/dev/null
  cmake --install "$out/googletest/build" >/dev/null
fi

cmake -S . -B "$out/tree" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_FIND_ROOT_PATH="$gtest_prefix" -DVELKARO_WINDOW=OFF -DVELKARO_BENCH=OFF \
  -DVELKARO_WERROR="${VELKARO_WERROR:-OFF}" -DVELKARO_LINUX_FLATTEN="$linux_flatten" >/dev/null
cmake --build "$out/tree" -j"$jobs"

# One Wine server for the whole step, so each test process starts in a
# fraction of a second instead of booting Wine afresh.
export WINEPREFIX=$out/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
mkdir -p "$WINEPREFIX"
trap 'wineserver -k 2>/dev/null || true' EXIT
trap 'exit 1' INT TERM HUP
wineserver -p
# Booted here, not by the first test: Wine's services would inherit that
# test's output pipe and ctest would wait on it for ever.
wine wineboot -i >/dev/null 2>&1
ctest --test-dir "$out/tree" --output-on-failure -j"$jobs"
