#!/usr/bin/env bash
# Builds Qt (qtbase) and QScintilla for 64-bit Windows (x86_64-w64-mingw32,
# posix threads) from Debian's source packages, once, into a cache folder
# outside the clone named by their versions and the toolchain, and prints
# that folder (the last line of output). A later run finds the folder
# complete and only prints it; one started while another builds waits for it.
#
# Usage: scripts/windows_qt.sh
#
# VELKARO_CACHE_DIR names the cache's parent folder (default
# ${XDG_CACHE_HOME:-$HOME/.cache}/velkaro). Needs the packages of
# scripts/setup.sh, which also adds the deb-src entry apt needs.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
triplet=x86_64-w64-mingw32
jobs=$(nproc)

source_version() {
  apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1
}
qt_version=$(source_version qt6-base)
qsci_version=$(source_version qscintilla2)
if [ -z "$qt_version" ] || [ -z "$qsci_version" ]; then
  echo "windows_qt.sh: no source packages for qt6-base and qscintilla2 (run scripts/setup.sh)" >&2
  exit 1
fi
gcc_version=$("$triplet-g++-posix" -dumpversion)
cache_root=${VELKARO_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/velkaro}
name="windows-qt-${qt_version}-qscintilla-${qsci_version}-${triplet}-posix-gcc${gcc_version}"
prefix=$cache_root/$name
work=$cache_root/$name.work

# Runs sharing the cache take turns: a second run waits for the first to finish
# the build, then finds it complete, instead of removing it half built.
mkdir -p "$cache_root"
exec 9>"$cache_root/windows-qt.lock"
if ! flock -n 9; then
  echo "windows_qt.sh: waiting for another run building $prefix" >&2
  flock 9
fi
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
rm -rf "$prefix" "$work"
mkdir -p "$work"

echo "Getting the sources of qt6-base $qt_version and qscintilla2 $qsci_version" >&2
(cd "$work" && apt-get source --download-only "qt6-base=$qt_version" "qscintilla2=$qsci_version" \
  >/dev/null 2>&1)
tar -xf "$work"/qt6-base_*.orig.tar.* -C "$work"
tar -xf "$work"/qscintilla2_*.orig.tar.* -C "$work"
qt_source=$(echo "$work"/qtbase-everywhere-src-*)
qsci_source=$(echo "$work"/qscintilla2-*/)
# Without OpenGL, 6.4.2's Windows platform plugin still asks the dynamic
# OpenGL loader whether the driver is a software one: answer no, as it does
# where that loader is off.
sed -i '/^static inline bool isSoftwareGl()/,/^}/s/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
  "$qt_source/src/plugins/platforms/windows/qwindowswindow.cpp"

# Qt's configure runs none of what it builds; the toolchain's Wine emulator
# would only make its checks slower.
cat >"$work/toolchain.cmake" <<TOOLCHAIN
set(VELKARO_NO_EMULATOR ON)
include($source_dir/cmake/mingw-w64-x86_64.cmake)
TOOLCHAIN

echo "Building qtbase for Windows (long: about half an hour on 2 cores)" >&2
# Why each option:
#   BUILD_SHARED_LIBS=ON       DLLs, as Qt ships on Windows; a static Qt would
#                              tie the licence to the program.
#   QT_HOST_PATH...            Debian's own Qt of the same version supplies
#                              moc, rcc and uic, which run here.
#   QT_QMAKE_*                 the cross qmake that builds QScintilla below.
#   QT_BUILD_TESTS/EXAMPLES    not needed; half the build.
#   FEATURE_pkg_config=OFF     pkg-config would find the host's libraries.
#   FEATURE_system_*=OFF       the bundled zlib, pcre2, harfbuzz, libpng,
#                              freetype, double-conversion and md4c: no
#                              Windows builds of them here.
#   FEATURE_freetype=ON        the offscreen platform, which the tests use,
#                              draws text with it.
#   sql, network, dbus, concurrent, xml, opengl, vulkan, jpeg OFF
#                              the window uses none of them.
#   FEATURE_tabletevent=OFF    its wintab header is not in the dfsg sources.
#   FEATURE_direct2d1_1=OFF    mingw-w64 lacks its headers; direct2d itself
#                              stays on, without it Qt6PrintSupport does not
#                              link (a DirectWrite symbol).
#   printsupport, testlib      QScintilla needs the first, the tests the
#                              second.
cmake -S "$qt_source" -B "$work/qtbase-build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DQT_QMAKE_DEVICE_OPTIONS="CROSS_COMPILE=$triplet-" \
  -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF \
  -DFEATURE_pkg_config=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
  -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_textmarkdownreader=OFF \
  -DFEATURE_freetype=ON \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF \
  -DFEATURE_xml=OFF -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF -DFEATURE_jpeg=OFF \
  -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=ON -DFEATURE_direct2d1_1=OFF \
  -DFEATURE_printsupport=ON -DFEATURE_testlib=ON >"$work/qtbase-configure.log" 2>&1 ||
  { tail -40 "$work/qtbase-configure.log" >&2; exit 1; }
cmake --build "$work/qtbase-build" -j"$jobs" >"$work/qtbase-build.log" 2>&1 ||
  { tail -40 "$work/qtbase-build.log" >&2; exit 1; }
cmake --install "$work/qtbase-build" >/dev/null

echo "Building QScintilla for Windows" >&2
(cd "$qsci_source/src" && "$prefix/bin/qmake" qscintilla.pro >/dev/null &&
  make -j"$jobs" release >"$work/qscintilla-build.log" 2>&1 && make install >/dev/null) ||
  { tail -40 "$work/qscintilla-build.log" >&2; exit 1; }

touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
