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
# The result is cached: once DIR/install holds a finished build, later
# calls return at once. DIR is meant to be inside a build tree (the Windows
# presets use <build>/expat). The steps every such build shares are in
# scripts/mingw-deb-source.sh. Debian's patches are applied: they are fixes
# to the library's C sources.
set -euo pipefail

name=build-expat-mingw.sh
package=expat
library=expat
outputs=(lib/libexpat.a include/expat.h)
source "$(dirname "$0")/mingw-deb-source.sh"
deb_source_start "$@"
deb_source_unpack

echo "$name: building libexpat of $version for $triplet ($jobs jobs)"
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
deb_source_finish
