#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# build-gettextpo-mingw.sh TRIPLET DIR [JOBS]
#
# Cross-builds libgettextpo (the PO reader the kivlang tool links) as a
# static library for a mingw-w64 target (TRIPLET: i686-w64-mingw32 or
# x86_64-w64-mingw32), from Debian's gettext source package, and installs it
# under DIR/install (lib/libgettextpo.a, include/gettext-po.h). Debian ships
# no mingw build of it.
#
# The result is cached: once DIR/install holds a finished build (its stamp
# file is written last), later calls return at once. DIR is meant to be
# inside a build tree (the Windows presets use <build>/gettextpo). Only
# gettext-tools is configured, and only its libgettextpo directory is built.
#
# The source comes from `apt-get source`, so apt needs a deb-src entry (see
# scripts/enable-deb-src.sh) and dpkg-dev. Debian's patches are not applied:
# they change the autotools inputs (so the tree would have to be
# regenerated) and concern Debian's own shared-library build, not this
# static one.
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: build-gettextpo-mingw.sh TRIPLET DIR [JOBS]" >&2
  exit 2
fi
triplet=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)
jobs=${3:-6}
case "$triplet" in
  i686-w64-mingw32|x86_64-w64-mingw32) ;;
  *) echo "build-gettextpo-mingw.sh: unknown target '$triplet'" >&2; exit 2 ;;
esac

cc=$(command -v "$triplet-gcc-posix" || command -v "$triplet-gcc" || true)
if [ -z "$cc" ]; then
  echo "build-gettextpo-mingw.sh: no $triplet C compiler" >&2
  exit 2
fi

prefix="$dir/install"
stamp="$prefix/.kiv-gettextpo-$triplet"

# One build at a time per DIR: a configure step and the CI stage may both
# ask for it.
exec 9>"$dir/.lock"
flock 9

if [ -f "$stamp" ] && [ -f "$prefix/lib/libgettextpo.a" ] &&
   [ -f "$prefix/include/gettext-po.h" ]; then
  echo "build-gettextpo-mingw.sh: cached in $prefix ($(cat "$stamp"))"
  exit 0
fi

log="$dir/build.log"
: >"$log"
fail() {
  echo "build-gettextpo-mingw.sh: $1; the last lines of $log:" >&2
  tail -n 25 "$log" >&2
  exit 1
}

# The source: downloaded once and kept beside the build (about 10 MB);
# unpacked for a build and removed after it.
src="$dir/src"
tree="$src/gettext"
dsc=$(ls "$src"/gettext_*.dsc 2>/dev/null | head -n 1 || true)
if [ -z "$dsc" ]; then
  rm -rf "$src"
  mkdir -p "$src"
  echo "build-gettextpo-mingw.sh: fetching Debian's gettext source"
  if ! (cd "$src" && apt-get source --download-only gettext) >>"$log" 2>&1; then
    fail "apt-get source gettext failed (is there a deb-src entry? see scripts/enable-deb-src.sh)"
  fi
  dsc=$(ls "$src"/gettext_*.dsc 2>/dev/null | head -n 1 || true)
  [ -n "$dsc" ] || fail "apt-get source gave no .dsc"
fi
rm -rf "$tree"
if ! dpkg-source --skip-patches -x "$dsc" "$tree" >>"$log" 2>&1; then
  fail "dpkg-source could not unpack $dsc"
fi
basename "$dsc" .dsc >"$tree/.kiv-unpacked"
version=$(cat "$tree/.kiv-unpacked")

work="$dir/build"
rm -rf "$work" "$prefix"
mkdir -p "$work"
echo "build-gettextpo-mingw.sh: building libgettextpo of $version for $triplet ($jobs jobs)"
# Everything gettext-tools can do without is turned off: only the PO
# reader and writer are wanted, with no translations of their own.
if ! (cd "$work" && "$tree/gettext-tools/configure" -C \
      --host="$triplet" --prefix="$prefix" \
      --disable-shared --enable-static --disable-nls \
      --disable-java --disable-csharp --disable-openmp --disable-curses \
      --disable-acl --disable-xattr --disable-dependency-tracking \
      --without-emacs --without-git --without-cvs --without-bzip2 --without-xz \
      --with-included-libunistring --with-included-libxml \
      CC="$cc" CFLAGS="-O2") >>"$log" 2>&1; then
  fail "configure failed"
fi
if ! make -C "$work/libgettextpo" -j "$jobs" >>"$log" 2>&1; then
  fail "make failed"
fi
if ! make -C "$work/libgettextpo" install >>"$log" 2>&1; then
  fail "make install failed"
fi
echo "$version" >"$stamp"
rm -rf "$work" "$tree"
echo "build-gettextpo-mingw.sh: installed in $prefix"
