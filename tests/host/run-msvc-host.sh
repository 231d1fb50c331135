#!/bin/sh
# SPDX-License-Identifier: MIT
# run-msvc-host.sh BUILD_DIR
#
# For a mingw build (i686 or x86_64): builds msvc_host.c the way an MSVC
# project would, for the MSVC ABI (clang --target=ARCH-pc-windows-msvc) and
# linked by lld-link against the build's kiv_lang.lib alone (no C runtime,
# no Microsoft files: the kernel32 import library it needs is made here
# from the four functions it declares). Checks that the program imports the
# plain export names from kiv_lang.dll, then runs it under Wine with the DLL
# beside it over the fixture files of kiv_lang_fixture_gen.exe. On i686 it
# runs twice: as on any NT system, and with Wine answering as Windows 98,
# so that the library takes its ANSI file calls. A native build is skipped.
set -eu

# build, here, cache and cached (see build_dir.sh).
. "$(dirname "$0")/build_dir.sh"
source_dir=$(cd "$here/../.." && pwd)

if [ "$(cached CMAKE_SYSTEM_NAME)" != Windows ] &&
   ! grep -q '^CMAKE_TOOLCHAIN_FILE:.*mingw' "$cache"; then
  echo "run-msvc-host.sh: not a mingw build, skipped"
  exit 0
fi
case "$(cached CMAKE_TOOLCHAIN_FILE) $(cached CMAKE_C_COMPILER)" in
  *i686*) arch=win32 target=i686-pc-windows-msvc machine=i386 ;;
  *x86_64*) arch=win64 target=x86_64-pc-windows-msvc machine=i386:x86-64 ;;
  *) echo "run-msvc-host.sh: cannot tell the target of $build" >&2; exit 2 ;;
esac
for tool in clang lld-link llvm-dlltool llvm-readobj; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "run-msvc-host.sh: $tool is missing (Debian packages clang, lld, llvm)" >&2
    exit 2
  }
done

cmake --build "$build" --target kiv_lang kiv_lang_msvc_implib kiv_lang_fixture_gen

dll="$build/src/abi/kiv_lang.dll"
lib="$build/src/abi/kiv_lang.lib"
gen="$build/tests/lang/kiv_lang_fixture_gen.exe"

work="$build/msvc-host"
rm -rf "$work"
mkdir -p "$work/fixture"

# kernel32.lib for the four calls msvc_host.c declares; on i686 the names
# carry the __stdcall argument sizes, which the imports drop.
if [ "$arch" = win32 ]; then
  exports="GetStdHandle@4 WriteFile@20 GetVersion@0 ExitProcess@4"
  kill_at=-k
else
  exports="GetStdHandle WriteFile GetVersion ExitProcess"
  kill_at=
fi
{
  echo "LIBRARY kernel32.dll"
  echo "EXPORTS"
  for name in $exports; do echo "  $name"; done
} >"$work/kernel32.def"
# shellcheck disable=SC2086
llvm-dlltool -m "$machine" $kill_at -d "$work/kernel32.def" -l "$work/kernel32.lib"

clang --target="$target" -std=c11 -ffreestanding -fno-builtin \
  -fno-stack-protector -O1 -Wall -Wextra -Werror -I"$source_dir/include" \
  -c "$here/msvc_host.c" -o "$work/msvc_host.obj"
lld-link /nologo /nodefaultlib /entry:hostMain /subsystem:console \
  /out:"$work/msvc_host.exe" "$work/msvc_host.obj" "$lib" "$work/kernel32.lib"

# Every kiv_lang import must be a plain name (a decorated one would not be
# found in the DLL).
imports=$(llvm-readobj --coff-imports "$work/msvc_host.exe" | awk '
  /Name: / { dll = $2 }
  /Symbol: / && dll == "kiv_lang.dll" { print $2 }')
if [ -z "$imports" ] || printf '%s\n' "$imports" | grep -qv '^kivLangMan_[A-Za-z]*$'; then
  echo "run-msvc-host.sh: unexpected imports from kiv_lang.dll:" >&2
  printf '%s\n' "$imports" >&2
  exit 1
fi

cp "$dll" "$gen" "$work/"
emulator=$(cached CMAKE_CROSSCOMPILING_EMULATOR | tr ';' ' ')
if [ -z "$emulator" ]; then
  emulator="/bin/sh $source_dir/cmake/wine-run.sh $arch $build/wineprefix"
fi

# Output through files, as in run-wine-host.sh. run NAME EXPECTED_SYSTEM
run() {
  log="$work/$1.log"
  # shellcheck disable=SC2086
  if ! $emulator "./$1" fixture >"$log" 2>&1 </dev/null; then
    cat "$log" >&2
    echo "run-msvc-host.sh: $1 failed" >&2
    exit 1
  fi
  cat "$log"
  if ! grep -q "^msvc_host: system: $2" "$log"; then
    echo "run-msvc-host.sh: $1 did not run on the $2 path" >&2
    exit 1
  fi
}
cd "$work"
# shellcheck disable=SC2086
$emulator ./kiv_lang_fixture_gen.exe fixture >"$work/gen.log" 2>&1 </dev/null || {
  cat "$work/gen.log" >&2; exit 1; }
run msvc_host.exe NT
if [ "$arch" = win32 ]; then
  # Wine answers as Windows 98 to this program name alone.
  cp msvc_host.exe msvc_host_ansi.exe
  # shellcheck disable=SC2086
  $emulator reg add 'HKCU\Software\Wine\AppDefaults\msvc_host_ansi.exe' \
    /v Version /d win98 /f >"$work/reg.log" 2>&1 </dev/null || {
    cat "$work/reg.log" >&2; exit 1; }
  run msvc_host_ansi.exe 9x
fi
echo "run-msvc-host.sh: MSVC-ABI host linked against kiv_lang.lib passes under Wine ($arch)"
