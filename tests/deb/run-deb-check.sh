#!/bin/sh
# SPDX-License-Identifier: MIT
# run-deb-check.sh BUILD_DIR
#
# The Debian packages of a native build: makes them (the package target),
# checks their contents and dependencies, installs them with dpkg, builds
# the consumer application against the system install alone (CMake package
# and tool from /usr, language files built with kiv_lang_add_languages) and
# runs it, renders `man kivlang`, checks the bash completion, and removes
# the packages again, also when a step fails. Refuses to run when a kiv_lang
# package is already installed, so that it never removes one it did not
# install. Needs root. KIV_JOBS: parallel jobs (6).
set -eu

# build, here, cache and cached (see build_dir.sh).
. "$(dirname "$0")/../host/build_dir.sh"
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${KIV_JOBS:-6}
packages="kivlang libkiv-lang-dev libkiv-lang1"

fail() {
  echo "run-deb-check.sh: $*" >&2
  exit 1
}

for p in $packages; do
  if dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed; then
    fail "$p is installed already; remove it first"
  fi
done

rm -rf "$build/packages"
cmake --build "$build" -j "$jobs" --target package >"$build/package.log" 2>&1 ||
  { cat "$build/package.log" >&2; fail "the package target failed"; }
debs=$(ls "$build"/packages/*.deb)
[ "$(echo "$debs" | wc -l)" -eq 3 ] || fail "expected three packages, got: $debs"

# Contents and dependencies: the SONAME in the runtime package, the link
# and the CMake function in the development package, the tool's man page
# and completion, and dependencies between them at the exact version.
field() { dpkg-deb -f "$build"/packages/"$1"_*.deb "$2"; }
contents() { dpkg-deb -c "$build"/packages/"$1"_*.deb | awk '{print $6}'; }
version=$(field libkiv-lang1 Version)
contents libkiv-lang1 | grep -q '/libkiv_lang\.so\.1$' || fail "libkiv-lang1 lacks libkiv_lang.so.1"
contents libkiv-lang1 | grep -q '/libkiv_lang\.so\.1\.[0-9]*\.[0-9]*$' || fail "libkiv-lang1 lacks libkiv_lang.so.1.x.y"
if contents libkiv-lang1 | grep -q '/libkiv_lang\.so$'; then fail "libkiv-lang1 holds the .so link"; fi
for f in '/libkiv_lang\.so$' '/include/kiv_lang\.h$' '/include/kiv_lang\.hpp$' \
         '/KivLangAddLanguages\.cmake$' '/kiv_lang-config\.cmake$' '/kiv_lang\.pc$'; do
  contents libkiv-lang-dev | grep -q "$f" || fail "libkiv-lang-dev lacks $f"
done
for f in '/bin/kivlang$' '/man1/kivlang\.1' '/completions/kivlang$' '/kiv_lang-tool-targets\.cmake$'; do
  contents kivlang | grep -q "$f" || fail "kivlang lacks $f"
done
field libkiv-lang-dev Depends | grep -q "libkiv-lang1 (= $version)" || fail "libkiv-lang-dev: Depends $(field libkiv-lang-dev Depends)"
field kivlang Depends | grep -q "libkiv-lang1 (= $version)" || fail "kivlang: Depends $(field kivlang Depends)"
field kivlang Depends | grep -q 'libgettextpo0' || fail "kivlang: no shlibs dependency on libgettextpo0"
field libkiv-lang1 Depends | grep -q 'libstdc++6' || fail "libkiv-lang1: no shlibs dependency on libstdc++6"
dpkg-deb -I "$build"/packages/libkiv-lang1_*.deb shlibs | grep -q '^libkiv_lang 1 libkiv-lang1' ||
  fail "libkiv-lang1 has no shlibs file for libkiv_lang.so.1"

# From here on the packages are installed: remove them whatever happens.
removed=0
remove() {
  [ $removed = 1 ] && return
  removed=1
  # shellcheck disable=SC2086
  dpkg --purge $packages >/dev/null || echo "run-deb-check.sh: dpkg --purge failed" >&2
}
trap remove EXIT
# shellcheck disable=SC2086
dpkg -i $debs >"$build/dpkg.log" 2>&1 || { cat "$build/dpkg.log" >&2; fail "dpkg -i failed"; }

# The system install alone: no prefix path.
work="$build/deb-check"
rm -rf "$work"
mkdir -p "$work"
cp -r "$here/consumer" "$work/src"
cmake -S "$work/src" -B "$work/app" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKIV_CONSUMER_USE=package >"$work/app.log" 2>&1 &&
  cmake --build "$work/app" -j "$jobs" >>"$work/app.log" 2>&1 ||
  { cat "$work/app.log" >&2; fail "the consumer did not build against the system install"; }
grep -q 'kiv_lang_DIR:PATH=/usr/' "$work/app/CMakeCache.txt" || fail "the consumer did not use /usr's package"
got=$(env -i LANG=de_CH.UTF-8 "$work/app/kiv_consumer" "$work/app/lang" | tr '\n' ';')
[ "$got" = "selected de-ch;File: Datei;Close (menu): Schliessen;Welcome: Willkommen;" ] ||
  fail "consumer against the system install printed '$got'"
kivlang list "$work/app/lang" --app kivconsumer >/dev/null || fail "the installed kivlang does not run"

# The manual page renders, with its sections.
page=$(MANWIDTH=80 man --no-hyphenation kivlang 2>"$work/man.err") || { cat "$work/man.err" >&2; fail "man kivlang failed"; }
for section in NAME SYNOPSIS DESCRIPTION COMMANDS "EXIT STATUS"; do
  echo "$page" | grep -q "^$section" || fail "man kivlang lacks $section"
done
if grep -q 'warning' "$work/man.err"; then cat "$work/man.err" >&2; fail "man kivlang warned"; fi

# The completion loads and completes the commands.
completion=$(bash -c '
  . /usr/share/bash-completion/bash_completion
  . /usr/share/bash-completion/completions/kivlang
  COMP_WORDS=(kivlang "") COMP_CWORD=1 COMP_LINE="kivlang " COMP_POINT=8
  _kivlang kivlang "" kivlang
  printf "%s " "${COMPREPLY[@]}"
  COMP_WORDS=(kivlang build --na) COMP_CWORD=2 COMP_LINE="kivlang build --na" COMP_POINT=18
  _kivlang kivlang --na build
  printf "| "; printf "%s " "${COMPREPLY[@]}"') || fail "the bash completion failed"
[ "$completion" = "build dump list get find-file check pseudo status --help | --native --native-sub " ] ||
  fail "bash completion gave '$completion'"

remove
for p in $packages; do
  if dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed; then
    fail "$p still installed"
  fi
done
[ ! -e /usr/lib/libkiv_lang.so.1 ] && [ ! -e /usr/bin/kivlang ] || fail "files left behind"
echo "run-deb-check.sh: packages built, installed, used, removed: OK"
