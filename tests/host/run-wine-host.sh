#!/bin/sh
# SPDX-License-Identifier: MIT
# run-wine-host.sh BUILD_DIR
#
# For a mingw build (i686 or x86_64): checks that kiv_lang.dll exports the
# fifteen functions under their plain names with ordinals 1-15, the
# extensions from 16 on, and nothing else, cross-builds the C host against the DLL's import library, writes the
# fixture files with the build's kiv_lang_fixture_gen.exe and runs the host
# under Wine with the DLL beside it. The Wine prefix lives inside the build
# directory (the one CTest's emulator uses when there is one). A native build
# is skipped: run-install-test.sh covers it.
set -eu

# build, here, cache and cached (see build_dir.sh).
. "$(dirname "$0")/build_dir.sh"
source_dir=$(cd "$here/../.." && pwd)

if [ "$(cached CMAKE_SYSTEM_NAME)" != Windows ] &&
   ! grep -q '^CMAKE_TOOLCHAIN_FILE:.*mingw' "$cache"; then
  echo "run-wine-host.sh: not a mingw build, skipped (see run-install-test.sh)"
  exit 0
fi

# The toolchain file names the target; its compiler may not be cached.
case "$(cached CMAKE_TOOLCHAIN_FILE) $(cached CMAKE_C_COMPILER)" in
  *i686*) arch=win32 triplet=i686-w64-mingw32 ;;
  *x86_64*) arch=win64 triplet=x86_64-w64-mingw32 ;;
  *) echo "run-wine-host.sh: cannot tell the target of $build" >&2; exit 2 ;;
esac
cc=$(command -v "$triplet-gcc-posix" || command -v "$triplet-gcc" || true)
if [ -z "$cc" ]; then
  echo "run-wine-host.sh: no $triplet C compiler" >&2
  exit 2
fi

cmake --build "$build" --target kiv_lang kiv_lang_fixture_gen

dll="$build/src/abi/kiv_lang.dll"
implib="$build/src/abi/libkiv_lang.dll.a"
gen="$build/tests/lang/kiv_lang_fixture_gen.exe"

# The export table, listed in the order of its name table (alphabetical):
# exactly the fifteen plain names with ordinals 1-15, the extensions with
# theirs from 16 on.
expected="1 kivLangMan_create
21 kivLangMan_createUtf8
2 kivLangMan_destroy
3 kivLangMan_findLangWithMatchingID
4 kivLangMan_findLocalFile
17 kivLangMan_formatMessage
19 kivLangMan_formatMessageUtf8
5 kivLangMan_getCurrentLang
6 kivLangMan_getDefaultString
7 kivLangMan_getEnglishLangName
24 kivLangMan_getEnglishLangNameUtf8
8 kivLangMan_getEnglishSubLangName
25 kivLangMan_getEnglishSubLangNameUtf8
18 kivLangMan_getFormattedString
30 kivLangMan_getFormattedStringUtf8
9 kivLangMan_getLangComment
26 kivLangMan_getLangCommentUtf8
10 kivLangMan_getLangCount
11 kivLangMan_getLangID
27 kivLangMan_getLangIDUtf8
12 kivLangMan_getLocalString
22 kivLangMan_getLocalStringUtf8
13 kivLangMan_getNativeLangName
28 kivLangMan_getNativeLangNameUtf8
14 kivLangMan_getNativeSubLangName
29 kivLangMan_getNativeSubLangNameUtf8
16 kivLangMan_getPluralString
23 kivLangMan_getPluralStringUtf8
15 kivLangMan_setCurrentLang
20 kivLangMan_setFallbackLangs"
# objdump lists the table as "[index] name" with ordinal = index + base.
actual=$("$triplet-objdump" -p "$dll" | awk '
  /Ordinal Base/ && base == "" { base = $NF }
  /\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
  table && /^\t\[ *[0-9]+\]/ {
    line = $0; sub(/^\t\[ */, "", line); split(line, f, /\] /)
    print f[1] + base, f[2]; next }
  table { table = 0 }')
if [ "$actual" != "$expected" ]; then
  echo "run-wine-host.sh: unexpected export table of $dll:" >&2
  printf '%s\n' "$actual" >&2
  exit 1
fi

work="$build/wine-host"
rm -rf "$work"
mkdir -p "$work/fixture"
"$cc" -std=c11 -Wall -Wextra -I"$source_dir/include" "$here/host.c" \
  -o "$work/host_c.exe" "$implib" -static
cp "$dll" "$gen" "$work/"

# CTest's emulator carries the Wine prefix of this build; without one, a
# prefix of our own inside the build directory.
emulator=$(cached CMAKE_CROSSCOMPILING_EMULATOR | tr ';' ' ')
if [ -z "$emulator" ]; then
  if [ -x "$source_dir/cmake/wine-run.sh" ]; then
    emulator="$source_dir/cmake/wine-run.sh $arch $build/wine-prefix"
  else
    export WINEPREFIX="$build/wine-prefix" WINEARCH="$arch" WINEDEBUG=-all
    emulator=wine
  fi
fi

# Wine's background processes may inherit the programs' output and keep it
# open for a while after they end; files instead of the caller's pipe keep
# the caller from waiting for them.
run() {
  log="$work/$1.log"
  # shellcheck disable=SC2086
  if $emulator "./$1" fixture >"$log" 2>&1 </dev/null; then
    cat "$log"
  else
    status=$?
    cat "$log" >&2
    echo "run-wine-host.sh: $1 failed with status $status" >&2
    exit 1
  fi
}
cd "$work"
run kiv_lang_fixture_gen.exe
run host_c.exe
echo "run-wine-host.sh: $arch export table and C host under Wine OK"
