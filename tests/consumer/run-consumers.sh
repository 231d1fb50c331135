#!/bin/sh
# SPDX-License-Identifier: MIT
# run-consumers.sh BUILD_DIR
#
# Builds the application of tests/consumer outside the tree in each of the
# ways a team takes kiv_lang, and runs it over a table of user preferences:
#   package   the native build BUILD_DIR installed into a prefix (library,
#             development files and tool), find_package(kiv_lang)
#   fetch     FetchContent of this source tree, packed into an archive
#   pkgconfig the same program compiled by hand with pkg-config's flags and
#             a run path to the installed prefix
# The first two build their language files with kiv_lang_add_languages; a
# source changed afterwards must be rebuilt by the next build. Fails on the
# first wrong step. A cross build is skipped. KIV_JOBS: parallel jobs (6).
set -eu

# build, here, cache and cached (see build_dir.sh).
. "$(dirname "$0")/../host/build_dir.sh"
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)

if [ -n "$(cached CMAKE_CROSSCOMPILING_EMULATOR)" ] ||
   grep -q '^CMAKE_TOOLCHAIN_FILE:.*mingw' "$cache"; then
  echo "run-consumers.sh: cross build, skipped"
  exit 0
fi
cxx=$(cached CMAKE_CXX_COMPILER)
jobs=${KIV_JOBS:-6}
work="$build/consumers"
rm -rf "$work"
mkdir -p "$work"
# The application is built from a copy, which the rebuild check may change.
app="$work/src"
cp -r "$here" "$app"

cmake --build "$build" -j "$jobs" --target kiv_lang kivlang
for component in kiv_lang_runtime kiv_lang_dev kivlang; do
  cmake --install "$build" --prefix "$work/prefix" --component "$component" >/dev/null
done

fail() {
  echo "run-consumers.sh: $*" >&2
  exit 1
}

# check LABEL PROGRAM LANGDIR: the table of preferences and what the
# application must then print.
check() {
  label=$1 program=$2 langdir=$3
  while IFS='|' read -r env expected; do
    [ -n "$env" ] || continue
    # shellcheck disable=SC2086
    actual=$(env -i $env "$program" "$langdir" | tr '\n' ';') ||
      fail "$label: $program failed with $env"
    [ "$actual" = "$expected" ] ||
      fail "$label: with $env: got '$actual', want '$expected'"
  done <<'TABLE'
LANGUAGE=fr:de LANG=en_US.UTF-8|selected fr;File: Fichier;Close (menu): Fermer;Welcome: Bienvenue;
LANG=de_CH.UTF-8|selected de-ch;File: Datei;Close (menu): Schliessen;Welcome: Willkommen;
LC_ALL=pt_BR.UTF-8 LANG=de_DE|selected pt;File: Arquivo;Close (menu): Fechar;Welcome: Bem-vindo;
LANG=DE-CH|selected de-ch;File: Datei;Close (menu): Schliessen;Welcome: Willkommen;
LC_MESSAGES=de_AT@euro|selected de;File: Datei;Close (menu): Schließen;Welcome: Willkommen;
LANG=ko_KR.UTF-8|selected en-us;File: File;Close (menu): Close;Welcome: Welcome;
LANG=C|selected en-us;File: File;Close (menu): Close;Welcome: Welcome;
LANGUAGE=xx:yy|selected en-us;File: File;Close (menu): Close;Welcome: Welcome;
TABLE
  # The catalog as the application lists it (file names sort de-ch first;
  # the PO sources get their native names from the build's table).
  listed=$(env -i LANG=fr "$program" "$langdir" --list | head -n 5 | tr '\n' ';')
  [ "$listed" = "0 de-ch German Deutsch;1 de German Deutsch;2 en-us English English;3 fr French français;4 pt Portuguese português;" ] ||
    fail "$label: catalog listed as '$listed'"
  echo "run-consumers.sh: $label: OK"
}

# configure_build LABEL ARGS...: the application in $work/LABEL.
configure_build() {
  label=$1
  shift
  cmake -S "$app" -B "$work/$label" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER="$cxx" "$@" >"$work/$label.log" 2>&1 ||
    { cat "$work/$label.log" >&2; fail "$label: configure failed"; }
  cmake --build "$work/$label" -j "$jobs" >>"$work/$label.log" 2>&1 ||
    { cat "$work/$label.log" >&2; fail "$label: build failed"; }
}

# A language source changed after a build: the next build remakes that
# file, and only that one.
check_rebuild() {
  label=$1
  dir="$work/$label"
  cp "$app/strings/fr.po" "$work/fr.po.orig"
  sleep 1  # a clock tick after the files were built
  sed -i 's/"Bienvenue"/"Bienvenue !"/' "$app/strings/fr.po"
  log=$(cmake --build "$dir" -j "$jobs" -v 2>&1) || { echo "$log" >&2; fail "$label: rebuild failed"; }
  # Restored a clock tick later than the file just built, or the next build
  # might see them as equally old.
  sleep 1
  mv "$work/fr.po.orig" "$app/strings/fr.po"
  touch "$app/strings/fr.po"
  echo "$log" | grep -q 'consumer_fr.kivLang' || fail "$label: fr.po changed, file not rebuilt"
  if echo "$log" | grep -q 'consumer_de.kivLang'; then
    fail "$label: de rebuilt though nothing of it changed"
  fi
  got=$(env -i LANG=fr "$dir/kiv_consumer" "$dir/lang" | tail -n 1)
  [ "$got" = "Welcome: Bienvenue !" ] || fail "$label: rebuilt file says '$got'"
  cmake --build "$dir" -j "$jobs" >/dev/null  # back to the original strings
}

configure_build package -DKIV_CONSUMER_USE=package -DCMAKE_PREFIX_PATH="$work/prefix"
check package "$work/package/kiv_consumer" "$work/package/lang"
check_rebuild package
check package "$work/package/kiv_consumer" "$work/package/lang"

# The source tree as an archive (without build trees and history), which
# FetchContent downloads and unpacks.
(cd "$source_dir" && tar --exclude=./build --exclude=./.git -czf "$work/kiv_lang-src.tar.gz" .)
configure_build fetch -DKIV_CONSUMER_USE=fetch -DKIV_LANG_URL="file://$work/kiv_lang-src.tar.gz"
check fetch "$work/fetch/kiv_consumer" "$work/fetch/lang"
# Added as a subproject, kiv_lang builds neither its tests nor its examples.
if [ -d "$work/fetch/_deps/kiv_lang-build/tests" ] ||
   [ -d "$work/fetch/_deps/kiv_lang-build/examples" ]; then
  fail "fetch: kiv_lang's tests or examples were configured in a subproject"
fi

# Wrong uses of kiv_lang_add_languages stop the configure and say why;
# without the tool installed, the function says that it needs it.
misuse() {
  case=$1 prefix=$2 expected=$3
  dir="$work/misuse-$case-$(basename "$prefix")"
  if cmake -S "$app/misuse" -B "$dir" -G Ninja -DCASE="$case" \
       -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" >"$dir.log" 2>&1; then
    [ "$expected" = ok ] || fail "misuse $case: configured"
  else
    [ "$expected" != ok ] || { cat "$dir.log" >&2; fail "misuse $case: failed"; }
    # CMake wraps messages: compare with the line breaks and indents gone.
    tr -s ' \n' ' ' <"$dir.log" | grep -qF "$expected" ||
      { cat "$dir.log" >&2; fail "misuse $case: no '$expected'"; }
  fi
}
for component in kiv_lang_runtime kiv_lang_dev; do
  cmake --install "$build" --prefix "$work/prefix-notool" --component "$component" >/dev/null
done
misuse fine "$work/prefix" ok
misuse missing-source "$work/prefix" "nope.po does not exist"
misuse missing-base "$work/prefix" "BASE source"
misuse extension "$work/prefix" "a source is a .po, .pot or .json file"
misuse no-target "$work/prefix" "TARGET nosuch is not a target"
misuse no-app "$work/prefix" "APP is required"
misuse no-sources "$work/prefix" "SOURCES is required"
misuse unknown "$work/prefix" "unknown arguments: LANGUAGE;de"
misuse same-name "$work/prefix" "two sources named de make the same"
misuse fine "$work/prefix-notool" "the kivlang tool is needed to build language files"
echo "run-consumers.sh: misuses of kiv_lang_add_languages refused"

export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$(find "$work/prefix" -name kiv_lang.pc | head -n 1)")
libdir=$(pkg-config --variable=libdir kiv_lang)
# shellcheck disable=SC2046
"$cxx" -std=c++17 $(pkg-config --cflags kiv_lang) "$app/consumer.cpp" \
  -o "$work/kiv_consumer_pkgconfig" $(pkg-config --libs kiv_lang) \
  -Wl,-rpath,"$libdir"
check pkgconfig "$work/kiv_consumer_pkgconfig" "$work/package/lang"

# A C-only project (no C++ enabled) through each way in; its program uses
# the UTF-8 calls over the language files built above.
cc=$(cached CMAKE_C_COMPILER)
for use in package subdir fetch; do
  dir="$work/c-$use"
  cmake -S "$app/c_only" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER="$cc" -DKIV_C_USE="$use" \
    -DCMAKE_PREFIX_PATH="$work/prefix" -DKIV_LANG_SOURCE_DIR="$source_dir" \
    -DKIV_LANG_URL="file://$work/kiv_lang-src.tar.gz" >"$dir.log" 2>&1 ||
    { cat "$dir.log" >&2; fail "c-$use: configure failed"; }
  if grep -q "CMAKE_CXX_COMPILER_LOADED:INTERNAL\|^CMAKE_CXX_COMPILER:" "$dir/CMakeCache.txt" &&
     [ "$use" = package ]; then
    fail "c-$use: the C project enabled C++"
  fi
  cmake --build "$dir" -j "$jobs" --target kiv_c_app >>"$dir.log" 2>&1 ||
    { cat "$dir.log" >&2; fail "c-$use: build failed"; }
  got=$("$dir/kiv_c_app" "$work/package/lang" fr de File Welcome missing |
    tr '\n' ';')
  [ "$got" = "Fichier;Bienvenue;missing;" ] || fail "c-$use: got '$got'"
  echo "run-consumers.sh: C project through $use: OK"
done

echo "run-consumers.sh: installed prefix, FetchContent and pkg-config OK"
