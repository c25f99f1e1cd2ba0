#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what is there: both
# programs run from it, the desktop entry, the type of project files and the
# manual pages are valid, and the Debian package that CPack makes depends on
# the Qt and QScintilla libraries and holds every installed file.
# Usage: scripts/install_test.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source tests/checks.sh

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
expected=(
  usr/bin/velkaro
  usr/bin/velkaro-flatten
  usr/share/applications/velkaro.desktop
  usr/share/doc/velkaro/LICENSE
  usr/share/doc/velkaro/README.md
  usr/share/icons/hicolor/scalable/apps/velkaro.svg
  usr/share/man/man1/velkaro-flatten.1
  usr/share/man/man1/velkaro.1
  usr/share/mime/packages/velkaro.xml
)

root=$work/root
cmake --install "$build" --prefix "$root/usr" >/dev/null
installed=$(cd "$root" && find . -type f -printf '%P\n' | LC_ALL=C sort)
[ "$installed" = "$(printf '%s\n' "${expected[@]}")" ] ||
  fail "installed files:"$'\n'"$installed"

for program in velkaro velkaro-flatten; do
  out=$("$root/usr/bin/$program" --version) || fail "$program --version failed"
  [ "$out" = "$program $version" ] || fail "$program --version printed '$out'"
done
if ! "$root/usr/bin/velkaro-flatten" examples/demo/demo.dme >"$work/installed.txt"; then
  fail "the installed flattener failed over the demo project"
fi
"$build/flatten/velkaro-flatten" examples/demo/demo.dme >"$work/built.txt"
[ -s "$work/installed.txt" ] && cmp -s "$work/installed.txt" "$work/built.txt" ||
  fail "the installed flattener's demo output differs from the build's"

desktop-file-validate "$root/usr/share/applications/velkaro.desktop" ||
  fail "desktop-file-validate"
cp -r "$root/usr/share/mime" "$work/mime"
update-mime-database "$work/mime" >/dev/null 2>&1 || fail "update-mime-database"
[ -f "$work/mime/text/x-dream-maker-project.xml" ] || fail "the .dme type is not known"
[ "$(file --brief --mime-type "$root/usr/share/icons/hicolor/scalable/apps/velkaro.svg")" = \
  image/svg+xml ] || fail "the icon is no SVG"
for page in velkaro velkaro-flatten; do
  file=$root/usr/share/man/man1/$page.1
  warnings=$( (groff -ww -z -man "$file" && man --warnings -l "$file" >/dev/null) 2>&1)
  [ -z "$warnings" ] || fail "man page $page:"$'\n'"$warnings"
  man -l "$file" 2>/dev/null | grep -q "^NAME" || fail "man page $page does not render"
done

cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G DEB"; }
deb=$(find "$work/package" -maxdepth 1 -name 'velkaro_*.deb')
if [ -z "$deb" ]; then
  fail "no package made"
else
  info=$(dpkg-deb --info "$deb")
  depends=$(sed -n 's/^ Depends: //p' <<<"$info")
  for library in libqt6core6 libqt6gui6 libqt6widgets6 'libqscintilla2-qt6-[0-9]+' libqt6svg6; do
    grep -Eq "(^|, )$library( |,|$)" <<<"$depends" || fail "the package does not depend on $library"
  done
  grep -q "^ Version: $version$" <<<"$info" || fail "package version"
  contents=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); print $6}' |
    LC_ALL=C sort)
  missing=$(LC_ALL=C comm -23 <(echo "$installed") <(echo "$contents"))
  [ -z "$missing" ] || fail "the package lacks:"$'\n'"$missing"
  echo "$info"
fi
finish install
