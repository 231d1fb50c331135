#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# win32-screenshots.sh [MINGW_BUILD_DIR [TAG...]]
#
# Takes the screenshots of Kiv Notes for Windows that README shows:
# docs/win32-notes-TAG.png for en-us, de, ar and ja (or the TAGs given). The program of a mingw
# build (default build/mingw-x86_64, built with its examples) runs under
# Wine in a virtual desktop (so that Wine draws the title bar) on a virtual
# X server (Xvfb), with the About dialog open; ImageMagick's import takes
# the screen and the desktop's plain background is trimmed away. Run it
# again whenever the example changes.
#
# Needs xvfb, imagemagick, wine and fonts-noto-cjk (Wine takes the
# system's fonts through fontconfig; the Japanese text needs a CJK one).
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:-build/mingw-x86_64}" && pwd)
shift || true
tags=("$@")
if [ ${#tags[@]} -eq 0 ]; then tags=(en-us de ar ja); fi
exe="$build/examples/win32/kivnotes_win32.exe"
langs="$build/examples/lang"
for need in "$exe" "$langs/kivnotes_ja.kivLang"; do
  if [ ! -e "$need" ]; then
    echo "win32-screenshots.sh: $need is missing (cmake --build $build)" >&2
    exit 2
  fi
done
# The Wine architecture the build runs its programs with (KivWine.cmake).
case "$(grep '^CMAKE_CROSSCOMPILING_EMULATOR:' "$build/CMakeCache.txt")" in
  *\;win64\;*) arch=win64 ;;
  *) arch=win32 ;;
esac

if [ -z "${KIV_SCREENSHOT_DISPLAY:-}" ]; then
  # Again, inside a virtual X server of its own.
  exec xvfb-run -a -s "-screen 0 760x520x24" \
    env KIV_SCREENSHOT_DISPLAY=1 bash "$0" "$build" "${tags[@]}"
fi

prefix="$build/screenshot-wineprefix"
emulator=(/bin/sh "$root/cmake/wine-run.sh" "$arch" "$prefix")
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
# The prefix first (its "being updated" window must not be in a picture).
"${emulator[@]}" cmd /c exit >/dev/null 2>&1 </dev/null
# Title bars and menus are drawn in Wine's system faces, which have neither
# Japanese nor Arabic glyphs: as Windows does for its own faces, link them
# to faces that have (Noto Sans CJK, DejaVu Sans).
links='DejaVuSans.ttf,DejaVu Sans\0NotoSansCJK-Regular.ttc,Noto Sans CJK JP'
for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif"; do
  "${emulator[@]}" reg add \
    'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v "$face" /t REG_MULTI_SZ /d "$links" /f >/dev/null 2>&1 </dev/null
done
# Wine draws the caption buttons with its Marlett face (Debian's
# fonts-wine), which this Wine finds only in the prefix's Fonts folder.
if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
  cp /usr/share/wine/fonts/marlett.ttf "$prefix/drive_c/windows/Fonts/"
fi
WINEPREFIX="$prefix" /usr/lib/wine/wineserver64 -k 2>/dev/null || true
WINEPREFIX="$prefix" /usr/lib/wine/wineserver64 -w 2>/dev/null || true

for tag in "${tags[@]}"; do
  out="$root/docs/win32-notes-$tag.png"
  "${emulator[@]}" explorer /desktop=kivnotes,760x520 "$(winpath "$exe")" \
    --lang-dir "$(winpath "$langs")" \
    --manuals "$(winpath "$root/examples/manuals")" \
    --lang "$tag" --about >/dev/null 2>&1 &
  program=$!
  # Until the desktop shows more than its background and the window is
  # drawn (a second picture equal to the first), at most half a minute.
  previous=
  for _ in $(seq 1 30); do
    sleep 1
    import -window root "$out.tmp.png" 2>/dev/null || continue
    sum=$(convert "$out.tmp.png" -format '%#' info:)
    colours=$(convert "$out.tmp.png" -format '%k' info:)
    if [ "$colours" -gt 20 ] && [ "$sum" = "$previous" ]; then break; fi
    previous=$sum
  done
  # The desktop's colour, from its lower right corner, framed around the
  # picture so that trimming keeps the window alone.
  background=$(convert "$out.tmp.png" -format '%[pixel:p{759,519}]' info:)
  convert "$out.tmp.png" -bordercolor "$background" -border 1 -trim +repage \
    -strip "$out"
  rm -f "$out.tmp.png"
  WINEPREFIX="$prefix" /usr/lib/wine/wineserver64 -k 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  echo "win32-screenshots.sh: $out ($(identify -format '%wx%h' "$out"))"
done
