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
# The result is cached: once DIR/install holds a finished build, later
# calls return at once. DIR is meant to be inside a build tree (the Windows
# presets use <build>/gettextpo). Only gettext-tools is configured, and only
# its libgettextpo directory is built. The steps every such build shares
# are in scripts/mingw-deb-source.sh.
#
# Debian's patches are not applied: they change the autotools inputs (so
# the tree would have to be regenerated) and concern Debian's own
# shared-library build, not this static one.
set -euo pipefail

name=build-gettextpo-mingw.sh
package=gettext
library=gettextpo
outputs=(lib/libgettextpo.a include/gettext-po.h)
source "$(dirname "$0")/mingw-deb-source.sh"
deb_source_start "$@"
deb_source_unpack --skip-patches

echo "$name: building libgettextpo of $version for $triplet ($jobs jobs)"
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
deb_source_finish
