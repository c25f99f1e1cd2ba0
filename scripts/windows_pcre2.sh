#!/usr/bin/env bash
# Builds PCRE2's 8-bit library (with its JIT) for 64-bit Windows
# (x86_64-w64-mingw32, posix threads) from Debian's source package, once,
# into a cache folder outside the clone named by its version and the
# toolchain, and prints that folder (the last line of output); one started
# while another builds waits for it. A static library: the window links it
# in, so nothing more ships beside it.
#
# Usage: scripts/windows_pcre2.sh
#
# VELKARO_CACHE_DIR names the cache's parent folder, as for windows_qt.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
triplet=x86_64-w64-mingw32

version=$(apt-cache showsrc pcre2 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)
if [ -z "$version" ]; then
  echo "windows_pcre2.sh: no source package for pcre2 (run scripts/setup.sh)" >&2
  exit 1
fi
gcc_version=$("$triplet-g++-posix" -dumpversion)
cache_root=${VELKARO_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/velkaro}
prefix=$cache_root/windows-pcre2-${version}-${triplet}-gcc${gcc_version}
work=$prefix.work

# Runs sharing the cache take turns, as windows_qt.sh's do.
mkdir -p "$cache_root"
exec 9>"$cache_root/windows-pcre2.lock"
if ! flock -n 9; then
  echo "windows_pcre2.sh: waiting for another run building $prefix" >&2
  flock 9
fi
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
rm -rf "$prefix" "$work"
mkdir -p "$work"
echo "Building PCRE2 $version for Windows" >&2
(cd "$work" && apt-get source --download-only "pcre2=$version" >/dev/null 2>&1)
tar -xf "$work"/pcre2_*.orig.tar.* -C "$work"
cat >"$work/toolchain.cmake" <<TOOLCHAIN
set(VELKARO_NO_EMULATOR ON)
include($source_dir/cmake/mingw-w64-x86_64.cmake)
TOOLCHAIN
# Only the 8-bit library the find box uses, with the JIT; no programs, tests
# or documentation.
cmake -S "$(echo "$work"/pcre2-*/)" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
  -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF \
  -DPCRE2_SUPPORT_JIT=ON -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF \
  -DPCRE2_SUPPORT_LIBBZ2=OFF -DPCRE2_SUPPORT_LIBZ=OFF -DPCRE2_SUPPORT_LIBEDIT=OFF \
  -DPCRE2_SUPPORT_LIBREADLINE=OFF >"$work/configure.log" 2>&1 ||
  { tail -30 "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" -j"$(nproc)" >"$work/build.log" 2>&1 ||
  { tail -30 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >/dev/null
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
