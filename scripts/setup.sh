#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, where missing.
# Quick when everything is there: it only asks dpkg.
set -euo pipefail

packages=(
  g++ make cmake
  libgtest-dev
  qt6-base-dev libqscintilla2-qt6-dev
  # PCRE2's 8-bit library and its headers: the find box's regular expressions.
  libpcre2-dev
  # Qt's SVG icon engine draws the program's icon.
  libqt6svg6
  time
  # The message box tests on a virtual X server.
  xvfb xauth
  # The install test: the desktop entry, the type database, the manual pages,
  # the package's dependencies (dpkg-shlibdeps) and the icon's type.
  desktop-file-utils shared-mime-info groff man-db dpkg-dev file
  # The sanitizer build (g++'s runtimes) and the fuzz targets (clang's libFuzzer).
  libasan8 libubsan1
  clang libclang-rt-14-dev
  # The Windows cross-build (mingw-w64 with posix threads) and Wine to run its
  # tests; the wine package provides the wine command, wine64 the 64-bit loader.
  g++-mingw-w64-x86-64-posix wine wine64
  # The format, layer and clang-tidy checks.
  clang-format clang-tidy
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
