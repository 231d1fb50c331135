#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# build-expat-mingw.sh TRIPLET DIR [JOBS]
#
# Cross-builds libexpat (the XML parser behind the kivlang tool's XLIFF and
# TS formats) as a static library for a mingw-w64 target (TRIPLET:
# i686-w64-mingw32 or x86_64-w64-mingw32), from Debian's expat source
# package, and installs it under DIR/install (lib/libexpat.a,
# include/expat.h). Debian ships no mingw build of it.
#
# The result is cached: once DIR/install holds a finished build (its stamp
# file is written last), later calls return at once. DIR is meant to be
# inside a build tree (the Windows presets use <build>/expat).
#
# The source comes from `apt-get source`, so apt needs a deb-src entry (see
# scripts/enable-deb-src.sh) and dpkg-dev. When the newest version the
# index names is gone from the mirror (a security update replaced), the
# older ones it names are tried in turn. Debian's patches are applied: they
# are fixes to the library's C sources.
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: build-expat-mingw.sh TRIPLET DIR [JOBS]" >&2
  exit 2
fi
triplet=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)
jobs=${3:-6}
case "$triplet" in
  i686-w64-mingw32|x86_64-w64-mingw32) ;;
  *) echo "build-expat-mingw.sh: unknown target '$triplet'" >&2; exit 2 ;;
esac

cc=$(command -v "$triplet-gcc-posix" || command -v "$triplet-gcc" || true)
if [ -z "$cc" ]; then
  echo "build-expat-mingw.sh: no $triplet C compiler" >&2
  exit 2
fi

prefix="$dir/install"
stamp="$prefix/.kiv-expat-$triplet"

# One build at a time per DIR.
exec 9>"$dir/.lock"
flock 9

if [ -f "$stamp" ] && [ -f "$prefix/lib/libexpat.a" ] &&
   [ -f "$prefix/include/expat.h" ]; then
  echo "build-expat-mingw.sh: cached in $prefix ($(cat "$stamp"))"
  exit 0
fi

log="$dir/build.log"
: >"$log"
fail() {
  echo "build-expat-mingw.sh: $1; the last lines of $log:" >&2
  tail -n 25 "$log" >&2
  exit 1
}

src="$dir/src"
tree="$src/expat"
dsc=$(ls "$src"/expat_*.dsc 2>/dev/null | head -n 1 || true)
if [ -z "$dsc" ]; then
  rm -rf "$src"
  mkdir -p "$src"
  echo "build-expat-mingw.sh: fetching Debian's expat source"
  if ! (cd "$src" && apt-get source --download-only expat) >>"$log" 2>&1; then
    for v in $(apt-cache showsrc expat 2>>"$log" | sed -n 's/^Version: //p' |
               sort -r -V); do
      rm -f "$src"/expat_*.dsc
      if (cd "$src" && apt-get source --download-only "expat=$v") >>"$log" 2>&1
      then
        break
      fi
    done
  fi
  dsc=$(ls "$src"/expat_*.dsc 2>/dev/null | head -n 1 || true)
  [ -n "$dsc" ] ||
    fail "apt-get source expat failed (is there a deb-src entry? see scripts/enable-deb-src.sh)"
fi
rm -rf "$tree"
if ! dpkg-source -x "$dsc" "$tree" >>"$log" 2>&1; then
  fail "dpkg-source could not unpack $dsc"
fi
version=$(basename "$dsc" .dsc)

work="$dir/build"
rm -rf "$work" "$prefix"
mkdir -p "$work"
echo "build-expat-mingw.sh: building libexpat of $version for $triplet ($jobs jobs)"
# The library alone, through expat's own CMake build (the source is a
# release tag without a generated configure): no xmlwf, examples, tests or
# documentation. XML_DTD and XML_GE stay on: they are what bounds entity
# expansion (the amplification limit) in this version.
if ! cmake -S "$tree/expat" -B "$work" \
      -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER="$cc" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DEXPAT_SHARED_LIBS=OFF \
      -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
      -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF \
      -DEXPAT_BUILD_PKGCONFIG=OFF >>"$log" 2>&1; then
  fail "configure failed"
fi
# Debian's security fixes test "#if XML_DTD == 1", as the autotools build
# defines it, while the CMake build's configuration header defines the
# switches empty: give each its value 1.
sed -i -E 's/^#define (XML_[A-Z_]+)[[:space:]]*$/#define \1 1/' \
  "$work/expat_config.h"
if ! cmake --build "$work" -j "$jobs" >>"$log" 2>&1; then
  fail "make failed"
fi
if ! cmake --install "$work" >>"$log" 2>&1; then
  fail "make install failed"
fi
# The static library's name carries a suffix on Windows (libexpatMD.a and
# the like); the tool links it as libexpat.a.
for a in "$prefix"/lib/libexpat*.a; do
  [ "$a" = "$prefix/lib/libexpat.a" ] || cp "$a" "$prefix/lib/libexpat.a"
  break
done
[ -f "$prefix/lib/libexpat.a" ] || fail "no static library was installed"
echo "$version" >"$stamp"
rm -rf "$work" "$tree"
echo "build-expat-mingw.sh: installed in $prefix"
