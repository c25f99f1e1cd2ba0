#!/usr/bin/env bash
# Makes the Wine prefix $WINEPREFIX show what a
# Windows user sees: Wine's own fonts in C:\windows\Fonts (MS Sans Serif's
# bitmaps as Windows has them, Tahoma, the title bars' symbols), Courier New
# stood in for by a font of its metrics, and one virtual desktop of
# 1920 x 1200 in which Wine draws the windows' frames. Done once per prefix,
# before its server runs for good: Wine's desktop takes its settings when it
# starts. Redone when this script changes.
set -euo pipefail
stamp=$WINEPREFIX/velkaro-prefix
want=$(sha256sum "$0" | cut -d' ' -f1)
[ "$(cat "$stamp" 2>/dev/null)" = "$want" ] && exit 0

mkdir -p "$WINEPREFIX"
wine wineboot -i >/dev/null 2>&1
fonts=$WINEPREFIX/drive_c/windows/Fonts
mkdir -p "$fonts"
cp /usr/share/wine/fonts/* /usr/share/fonts/truetype/liberation2/LiberationMono-*.ttf "$fonts/"

settings=$(mktemp --suffix=.reg)
trap 'rm -f "$settings"' EXIT
cat >"$settings" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Courier New"="Liberation Mono"

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="1920x1200"
REG
wine regedit /S "$(winepath -w "$settings")" >/dev/null 2>&1
wineserver -k
wineserver -w
echo "$want" >"$stamp"
