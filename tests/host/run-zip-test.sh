#!/bin/sh
# SPDX-License-Identifier: MIT
# run-zip-test.sh WINDOWS_BUILD_DIR NATIVE_BUILD_DIR
#
# The Windows package as a user gets it. For a mingw build: makes the ZIP
# (the `package` target), unpacks it into a fresh directory and checks
#  * its contents: the DLL, kivlang.exe, kivnotes_win32.exe, both import libraries, the .def,
#    the header, the CMake package, the docs, the licence and the example
#    languages;
#  * that its programs import system DLLs only (besides kiv_lang.dll);
#  * the version resources of kiv_lang.dll and kivlang.exe (pe_version.py);
#  * that find_package(kiv_lang) gives a MinGW consumer libkiv_lang.dll.a
#    and an MSVC-ABI one kiv_lang.lib (config_check/);
#  * that an application cross-built against the package builds its
#    language files with the build machine's kivlang, found on the PATH or
#    named by KIV_LANG_HOST_KIVLANG, and is told what to do without one
#    (cross_languages/);
#  * in a fresh Wine prefix, that the unpacked kivlang.exe builds, from a
#    real PO (msgunfmt of the machine's German coreutils catalog), the file
#    the native kivlang of NATIVE_BUILD_DIR builds from it, byte for byte,
#    that its list and status answer over a directory named beyond ASCII
#    as the native tool does, and that its list, get, find-file and dump
#    (in every format, and the XLIFF and TS it writes built again) answer
#    over the unpacked
#    example languages exactly as the native tool does (Unicode names
#    included), also for names beyond ASCII, and that a console (a
#    terminal, under script(1)) shows them as well. The example language
#    files (built by kivlang.exe under Wine) must also be those the native
#    build made.
set -eu

if [ $# -ne 2 ]; then
  echo "usage: run-zip-test.sh WINDOWS_BUILD_DIR NATIVE_BUILD_DIR" >&2
  exit 2
fi
native_build=$(cd "$2" && pwd)
set -- "$1"
# build, here, cache and cached (see build_dir.sh).
. "$(dirname "$0")/build_dir.sh"
source_dir=$(cd "$here/../.." && pwd)

if [ "$(cached CMAKE_SYSTEM_NAME)" != Windows ] &&
   ! grep -q '^CMAKE_TOOLCHAIN_FILE:.*mingw' "$cache"; then
  echo "run-zip-test.sh: not a mingw build, skipped"
  exit 0
fi
case "$(cached CMAKE_TOOLCHAIN_FILE) $(cached CMAKE_C_COMPILER)" in
  *i686*) arch=win32 triplet=i686-w64-mingw32 ;;
  *x86_64*) arch=win64 triplet=x86_64-w64-mingw32 ;;
  *) echo "run-zip-test.sh: cannot tell the target of $build" >&2; exit 2 ;;
esac
native="$native_build/tools/kivlang"
if [ ! -x "$native" ]; then
  echo "run-zip-test.sh: no native kivlang in $native_build (build the release preset)" >&2
  exit 2
fi
catalog=/usr/share/locale/de/LC_MESSAGES/coreutils.mo
if [ ! -f "$catalog" ]; then
  echo "run-zip-test.sh: $catalog is missing (Debian's coreutils ships it)" >&2
  exit 2
fi

fail() {
  echo "run-zip-test.sh: $*" >&2
  exit 1
}

cmake --build "$build" --target package
name=$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
zip="$build/$name.zip"
[ "$name" = "kiv_lang-$version-$arch" ] || fail "package name $name, not kiv_lang-$version-$arch"
[ -f "$zip" ] || fail "the package target made no $zip"

work="$build/zip-test"
rm -rf "$work"
mkdir -p "$work"
unpacked="$work/unpacked"
unzip -q "$zip" -d "$unpacked"

# --- contents ---------------------------------------------------------------
for f in bin/kiv_lang.dll bin/kivlang.exe bin/kivnotes_win32.exe lib/kiv_lang.lib lib/libkiv_lang.dll.a \
         lib/kiv_lang.def include/kiv_lang.h lib/cmake/kiv_lang/kiv_lang-config.cmake \
         lib/cmake/kiv_lang/kiv_lang-targets.cmake LICENSE README.md doc/kivlang.md \
         examples/manuals/manual_ja.txt examples/strings/de.po; do
  [ -f "$unpacked/$f" ] || fail "$name.zip lacks $f"
done
for tag in ar de de-ch en-us fr ja; do
  f="examples/lang/kivnotes_$tag.kivLang"
  [ -f "$unpacked/$f" ] || fail "$name.zip lacks $f"
  cmp "$unpacked/$f" "$native_build/$f" ||
    fail "$f of the package differs from the native build's"
done

# --- imports: system DLLs only ------------------------------------------------
for f in bin/kiv_lang.dll bin/kivlang.exe bin/kivnotes_win32.exe; do
  dlls=$("$triplet-objdump" -p "$unpacked/$f" | sed -n 's/^[[:space:]]*DLL Name: //p')
  for dll in $dlls; do
    case $(printf '%s' "$dll" | tr 'A-Z' 'a-z') in
      kernel32.dll|msvcrt.dll|advapi32.dll|user32.dll|shell32.dll|ole32.dll) ;;
      gdi32.dll|comctl32.dll) [ "$f" = bin/kivnotes_win32.exe ] || fail "$f imports $dll" ;;
      ws2_32.dll|bcrypt.dll|ntdll.dll|api-ms-win-*) ;;
      kiv_lang.dll) [ "$f" != bin/kiv_lang.dll ] || fail "$f imports itself" ;;
      *) fail "$f imports $dll, which is no system DLL" ;;
    esac
  done
  echo "run-zip-test.sh: $f imports $(echo $dlls)"
done

# --- version resources ----------------------------------------------------------
python3 "$here/pe_version.py" "$unpacked/bin/kiv_lang.dll" "$version" "$source_dir/LICENSE"
python3 "$here/pe_version.py" "$unpacked/bin/kivlang.exe" "$version" "$source_dir/LICENSE" --manifest
python3 "$here/pe_version.py" "$unpacked/bin/kivnotes_win32.exe" "$version" "$source_dir/LICENSE"

# --- the CMake package: the MinGW or the MSVC import library -------------------
# configure_consumer NAME CMAKE_ARGS...: the import library find_package
# gives that consumer.
configure_consumer() {
  dir="$work/consumer-$1"
  shift
  if ! cmake -S "$here/config_check" -B "$dir" -G Ninja \
       -Dkiv_lang_DIR="$unpacked/lib/cmake/kiv_lang" "$@" >"$dir.log" 2>&1; then
    cat "$dir.log" >&2
    fail "a consumer could not configure against the package"
  fi
  sed -n 's/^[A-Z]* //p' "$dir/implib.txt"
}
case $arch in win32) msvc_target=i686-pc-windows-msvc ;; *) msvc_target=x86_64-pc-windows-msvc ;; esac
got=$(configure_consumer mingw -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchain-mingw-${triplet%%-*}.cmake")
[ "$got" = "$unpacked/lib/libkiv_lang.dll.a" ] || fail "a MinGW consumer gets '$got'"
# An MSVC-ABI compiler; the check needs no linking (no Microsoft libraries).
got=$(configure_consumer msvc -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER=clang \
  -DCMAKE_C_COMPILER_TARGET="$msvc_target" -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY)
[ "$got" = "$unpacked/lib/kiv_lang.lib" ] || fail "an MSVC consumer gets '$got'"
echo "run-zip-test.sh: find_package(kiv_lang) gives MinGW libkiv_lang.dll.a, MSVC kiv_lang.lib"

# --- cross-building an application's language files ---------------------------
# The package's kivlang.exe cannot run here: kiv_lang_add_languages must take
# the build machine's kivlang, from the PATH or from KIV_LANG_HOST_KIVLANG,
# and refuse to configure, saying so, when there is none.
# cross_app NAME PATH CMAKE_ARGS...: configures and builds the application.
cross_app() {
  dir="$work/cross-$1"
  search=$2
  shift 2
  env PATH="$search" cmake -S "$here/cross_languages" -B "$dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchain-mingw-${triplet%%-*}.cmake" \
    -Dkiv_lang_DIR="$unpacked/lib/cmake/kiv_lang" \
    -DKIV_SOURCE="$unpacked/examples/strings/de.po" "$@" >"$dir.log" 2>&1 &&
  env PATH="$search" cmake --build "$dir" >>"$dir.log" 2>&1
}
"$native" build "$unpacked/examples/strings/de.po" -o "$work/cross-de.kivLang" \
  --app crosstest 2>/dev/null
no_kivlang_path=/usr/bin:/bin
[ -z "$(PATH=$no_kivlang_path command -v kivlang)" ] ||
  fail "a kivlang in $no_kivlang_path spoils the cross-build check"
cross_app path "$native_build/tools:$no_kivlang_path" ||
  { cat "$work/cross-path.log" >&2; fail "cross-building with kivlang on the PATH failed"; }
cmp "$work/cross-path/lang/app_de.kivLang" "$work/cross-de.kivLang" ||
  fail "the cross-built application's de.kivLang is not what kivlang builds"
cross_app cache "$no_kivlang_path" -DKIV_LANG_HOST_KIVLANG="$native" ||
  { cat "$work/cross-cache.log" >&2; fail "cross-building with KIV_LANG_HOST_KIVLANG failed"; }
cmp "$work/cross-cache/lang/app_de.kivLang" "$work/cross-de.kivLang" ||
  fail "the de.kivLang built through KIV_LANG_HOST_KIVLANG is not what kivlang builds"
if cross_app none "$no_kivlang_path"; then
  fail "cross-building without a host kivlang configured"
fi
grep -q 'KIV_LANG_HOST_KIVLANG' "$work/cross-none.log" ||
  { cat "$work/cross-none.log" >&2; fail "without a host kivlang the configure does not say what to do"; }
echo "run-zip-test.sh: a cross-built application makes its language files with the host kivlang"

# --- the unpacked tool under Wine, against the native one ---------------------
emulator="/bin/sh $source_dir/cmake/wine-run.sh $arch $work/wineprefix"
# Runs kivlang.exe from the unpacked package in $work; output into a file
# (Wine's background processes may hold a pipe open after the program).
# The user's locale, which find-file tries after --lang, is C.UTF-8
# unless `locale` names one (Wine makes the Windows user locale of it);
# a UTF-8 one, since Wine decodes the command line in its charset.
# wine_kivlang OUT ARGS...
locale=C.UTF-8
wine_kivlang() {
  out=$1
  shift
  # shellcheck disable=SC2086
  (cd "$work" && env LC_ALL="$locale" $emulator unpacked/bin/kivlang.exe "$@") \
    >"$out" 2>"$out.err" </dev/null
}
# compare [separators=any] [locale=NAME] [unwrapped-po] LABEL ARGS...: both
# tools, same arguments (paths relative to $work), same status, same bytes
# on stdout. With separators=any a "\" of the Windows answer counts as "/"
# (the library joins Windows paths with "\"); locale=NAME runs both tools
# in that locale; unwrapped-po compares PO output as `msgcat --no-wrap`
# writes it, since the cross-built libgettextpo line-breaks long strings by
# the older Unicode rules of the libunistring copy inside gettext's source,
# where Debian's links its newer libunistring.
compare() {
  separators=same
  locale=C.UTF-8
  unwrap=no
  while :; do
    case $1 in
      separators=any) separators=any; shift ;;
      locale=*) locale=${1#locale=}; shift ;;
      unwrapped-po) unwrap=yes; shift ;;
      *) break ;;
    esac
  done
  label=$1
  shift
  wine_status=0
  wine_kivlang "$work/$label.win" "$@" || wine_status=$?
  native_status=0
  (cd "$work" && env -u LANG -u LC_MESSAGES LC_ALL="$locale" "$native" "$@") \
    >"$work/$label.native" 2>"$work/$label.native.err" </dev/null ||
    native_status=$?
  if [ "$wine_status" != "$native_status" ]; then
    cat "$work/$label.win.err" >&2
    fail "kivlang $* exits $wine_status under Wine, $native_status natively"
  fi
  if [ "$separators" = any ]; then
    tr '\\' / <"$work/$label.win" >"$work/$label.win.slashes"
    mv "$work/$label.win.slashes" "$work/$label.win"
  fi
  if [ "$unwrap" = yes ]; then
    for side in win native; do
      msgcat --no-wrap "$work/$label.$side" -o "$work/$label.$side.unwrapped"
      mv "$work/$label.$side.unwrapped" "$work/$label.$side"
    done
  fi
  if ! cmp -s "$work/$label.win" "$work/$label.native"; then
    diff "$work/$label.native" "$work/$label.win" >&2 || true
    fail "kivlang $* answers differently under Wine"
  fi
  echo "run-zip-test.sh: kivlang $* (LC_ALL=$locale) — same answer (status $wine_status)"
  locale=C.UTF-8
}

msgunfmt "$catalog" -o "$work/coreutils-de.po"
wine_kivlang "$work/build.win" build coreutils-de.po -o coreutils-win.kivLang --app coreutils ||
  { cat "$work/build.win.err" >&2; fail "kivlang.exe build failed"; }
(cd "$work" && "$native" build coreutils-de.po -o coreutils-native.kivLang --app coreutils)
cmp "$work/coreutils-win.kivLang" "$work/coreutils-native.kivLang" ||
  fail "kivlang.exe built another file from coreutils-de.po than the native tool"
echo "run-zip-test.sh: coreutils-de.po: the same $(wc -c <"$work/coreutils-native.kivLang") bytes from both tools"

# File and directory names beyond ASCII (the arguments arrive as UTF-16,
# the C library's narrow calls see UTF-8 through the program's manifest).
mkdir "$work/Sprachen_日本"
cp "$work/coreutils-de.po" "$work/Übersetzung_日本.po"
wine_kivlang "$work/build-unicode.win" build Übersetzung_日本.po \
    -o Sprachen_日本/coreutils_de.kivLang --app coreutils ||
  { cat "$work/build-unicode.win.err" >&2; fail "kivlang.exe build into Sprachen_日本 failed"; }
cmp "$work/Sprachen_日本/coreutils_de.kivLang" "$work/coreutils-native.kivLang" ||
  fail "kivlang.exe built another file from Übersetzung_日本.po"
compare list-unicode list Sprachen_日本
compare separators=any status-unicode status Sprachen_日本 --against coreutils-de.po --messages
compare separators=any find-unicode find-file Sprachen_日本 coreutils_ .kivLang --lang de

langs=unpacked/examples/lang
manuals=unpacked/examples/manuals
compare list list "$langs"
compare list-json list "$langs" --json
compare list-app list "$langs" --app kivnotes --prefix kivnotes_
compare get-de-ch get "$langs" de-ch "File" "Font size" "$(printf 'menu\004Close')" "No such id"
compare get-ja get "$langs" ja "File" "Font size" "Welcome to Kiv Notes"
compare get-ar get "$langs" ar "File" "Welcome to Kiv Notes"
compare get-none get "$langs" xx-yy "File"
compare separators=any find-ja find-file "$manuals" manual_ .txt --lang ja
compare separators=any find-catalog find-file "$manuals" manual_ .txt --catalog "$langs" --lang de-ch
# In the C locale Wine's user locale is en-US while POSIX has none, so
# find-file's locale step is compared in named locales.
compare separators=any locale=ja_JP.UTF-8 find-locale-ja find-file "$manuals" manual_ .txt --lang xx --fallback fr
compare separators=any locale=de_CH.UTF-8 find-locale-de-ch find-file "$manuals" manual_ .txt --fallback fr
compare dump-ja dump "$langs/kivnotes_ja.kivLang"
compare unwrapped-po dump-po dump coreutils-native.kivLang --format po
# The bilingual formats: written as the native tool writes them, and read
# back into the same file.
compare dump-xliff dump coreutils-native.kivLang --format xliff
compare dump-xliff2 dump "$langs/kivnotes_ja.kivLang" --format xliff2
compare dump-ts dump coreutils-native.kivLang --format ts
cp "$work/dump-xliff.native" "$work/coreutils.xlf"
cp "$work/dump-ts.native" "$work/coreutils.ts"
for source in coreutils.xlf coreutils.ts; do
  wine_kivlang "$work/build-$source.win" build "$source" -o "from-$source.kivLang" \
      --app coreutils ||
    { cat "$work/build-$source.win.err" >&2; fail "kivlang.exe build $source failed"; }
  cmp "$work/from-$source.kivLang" "$work/coreutils-native.kivLang" ||
    fail "kivlang.exe built another file from $source than from the PO"
  echo "run-zip-test.sh: $source: kivlang.exe builds the PO's file again"
done
compare check check "$langs/kivnotes_fr.kivLang" --against "$langs/kivnotes_en-us.kivLang"

# The Unicode names really are in the listing (not only equally wrong).
for native_name in 'العربية' '日本語' 'Français'; do
  grep -q "$native_name" "$work/list.win" || fail "kivlang.exe list does not show $native_name"
done

# --- a console -------------------------------------------------------------
# Under script(1) the program's standard streams are a terminal, which Wine
# makes a Windows console: the names must come out as the same characters
# there too (on stdout, through iostreams and through C stdio, and in an
# error line on stderr).
# console_run OUT ARGUMENTS (one string, shell-quoted as needed)
console_run() {
  (cd "$work" && LC_ALL=C.UTF-8 timeout 120 script -qec \
     "$emulator unpacked/bin/kivlang.exe $2" "$1.raw") </dev/null >/dev/null 2>&1 || true
  sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$1.raw" >"$1"
}
console_run "$work/console-list" "list $langs"
for native_name in 'العربية' '日本語' 'Français'; do
  grep -q "$native_name" "$work/console-list" ||
    fail "kivlang.exe list in a console does not show $native_name (see $work/console-list)"
done
# dump writes through C stdio (JSON) and libgettextpo (PO), not iostreams.
console_run "$work/console-dump" "dump $langs/kivnotes_ar.kivLang"
grep -q '"nativeLang": "العربية"' "$work/console-dump" ||
  fail "kivlang.exe dump in a console does not show the Arabic name (see $work/console-dump)"
console_run "$work/console-dump-po" "dump $langs/kivnotes_ja.kivLang --format po"
grep -q 'msgstr "ファイル"' "$work/console-dump-po" ||
  fail "kivlang.exe dump --format po in a console does not show the Japanese text (see $work/console-dump-po)"
console_run "$work/console-error" "get Sprachen_日本 xx-yy File"
grep -q 'kivlang: Sprachen_日本: no language matches' "$work/console-error" ||
  fail "kivlang.exe's error line in a console is not as written (see $work/console-error)"
echo "run-zip-test.sh: a console shows the names, the dumps and the error line as the native tool writes them"

WINEPREFIX="$work/wineprefix" /usr/lib/wine/wineserver64 -k 2>/dev/null || true
echo "run-zip-test.sh: $name.zip unpacked and used under Wine as the native tool is"
