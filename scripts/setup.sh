#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, where missing,
# and adds the source entry from which scripts/windows_qt.sh gets Qt's and
# QScintilla's sources. Quick when everything is there: it only asks dpkg.
set -euo pipefail

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
updated=false

# The deb-src entry for bookworm main, from the mirror the machine's own
# entries name, added once.
source_entry=/etc/apt/sources.list.d/velkaro-deb-src.sources
if ! grep -rqsE '^(Types:.*deb-src|deb-src .* bookworm main)' /etc/apt/sources.list \
  /etc/apt/sources.list.d/; then
  mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
  [ -n "$mirror" ] ||
    mirror=$(awk '$1 == "deb" && $3 == "bookworm" {print $2; exit}' /etc/apt/sources.list 2>/dev/null)
  if [ -z "$mirror" ]; then
    echo "setup.sh: no Debian mirror among the apt sources for the deb-src entry" >&2
    exit 1
  fi
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: %s\n' \
    "$mirror" /usr/share/keyrings/debian-archive-keyring.gpg |
    "${sudo[@]}" tee "$source_entry" >/dev/null
  "${sudo[@]}" apt-get update -qq
  updated=true
fi

packages=(
  g++ make cmake
  libgtest-dev
  qt6-base-dev libqscintilla2-qt6-dev
  # PCRE2's 8-bit library and its headers: the find box's regular expressions.
  libpcre2-dev
  # Qt's SVG icon engine draws the program's icon.
  libqt6svg6
  time
  # The flattener bench counts its system calls per file.
  strace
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
  # Qt for Windows (scripts/windows_qt.sh): its source tarballs, built with Ninja.
  xz-utils ninja-build
  # The Windows program's icon (the SVG drawn to PNGs, packed into an .ico),
  # the installer, the zip, the test prefix's fonts (Wine's own, and one of
  # Courier New's metrics), and the real window driven and looked at on a
  # virtual X server, its status bar and tooltip read from screenshots by OCR.
  librsvg2-bin icoutils nsis zip unzip fonts-wine fonts-liberation2 xdotool x11-utils imagemagick
  tesseract-ocr tesseract-ocr-eng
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
  "$updated" || "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
