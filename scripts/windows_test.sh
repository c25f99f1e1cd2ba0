#!/usr/bin/env bash
# Cross-builds the whole tree for 64-bit Windows in build-windows/ (the
# library, the flattener, the window and their tests) with the Qt and
# QScintilla of scripts/windows_qt.sh, runs the tests under Wine, packs the
# zip and the installer, and runs the real window from them
# (tests/windows_package_test.sh). GoogleTest is cross-built once into
# build-windows/googletest/ and the Wine prefix made once in
# build-windows/wine-prefix/; both are reused by later runs. The Linux build
# (build/) must exist: the flattener's Windows test compares against it.
# The window's regular expressions use the PCRE2 of scripts/windows_pcre2.sh.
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

# Built once, then found in the cache (the last line each prints).
qt_prefix=${VELKARO_WINDOWS_QT:-$(bash scripts/windows_qt.sh | tail -n 1)}
pcre2_prefix=${VELKARO_WINDOWS_PCRE2:-$(bash scripts/windows_pcre2.sh | tail -n 1)}

# One virtual X server for the rest of the step: the tests on Qt's windows
# platform, the real window and the installer show windows on it, the window
# at 144 pixels per inch too.
if [ -z "${VELKARO_WINDOWS_X:-}" ]; then
  exec env VELKARO_WINDOWS_X=1 VELKARO_WINDOWS_QT="$qt_prefix" VELKARO_WINDOWS_PCRE2="$pcre2_prefix" \
    xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" bash "$0" "$@"
fi

if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  echo "Cross-building GoogleTest"
  cmake -S /usr/src/googletest -B "$out/googletest/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON \
    -DCMAKE_INSTALL_PREFIX="$gtest_prefix" >/dev/null
  cmake --build "$out/googletest/build" -j"$jobs" >/dev/null
  cmake --install "$out/googletest/build" >/dev/null
fi

# Qt's host tools (moc, rcc, uic) are Debian's own Qt of the same version.
cmake -S . -B "$out/tree" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_FIND_ROOT_PATH="$gtest_prefix;$qt_prefix;$pcre2_prefix" -DCMAKE_PREFIX_PATH="$qt_prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DVELKARO_WERROR="${VELKARO_WERROR:-OFF}" \
  -DVELKARO_LINUX_FLATTEN="$linux_flatten" >/dev/null
cmake --build "$out/tree" -j"$jobs"

# One Wine server for the whole step, so each test process starts in a
# fraction of a second instead of booting Wine afresh.
export WINEPREFIX=$out/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
bash tests/windows_wine_prefix.sh
trap 'wineserver -k 2>/dev/null || true' EXIT
trap 'exit 1' INT TERM HUP
wineserver -p
# Booted here, not by the first test: Wine's services would inherit that
# test's output pipe and ctest would wait on it for ever.
wine wineboot -i >/dev/null 2>&1

# The tests find the DLLs of Qt, QScintilla and the compiler's runtime on
# Wine's PATH; Qt finds its plugins from its own DLLs.
windows_path() { echo "Z:${1//\//\\}"; }
runtime_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
export WINEPATH="$(windows_path "$qt_prefix/bin");$(windows_path "$qt_prefix/lib");$(windows_path \
  "$runtime_dir");$(windows_path /usr/x86_64-w64-mingw32/lib)"
ctest --test-dir "$out/tree" --output-on-failure -j"$jobs"

unset WINEPATH
bash tests/windows_package_test.sh "$out/tree"
