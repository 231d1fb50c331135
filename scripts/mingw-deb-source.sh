#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# mingw-deb-source.sh: what the scripts that cross-build a library from its
# Debian source package for a mingw-w64 target share (Debian ships no
# mingw build of those libraries). Sourced, never run, by a script that sets
#
#   name      its own name, for messages
#   package   the Debian source package
#   library   the library's short name (the stamp file is .kiv-LIBRARY-TRIPLET)
#   outputs   the files a finished build installs, relative to the prefix
#
# and then calls `deb_source_start "$@"` with its arguments (TRIPLET DIR
# [JOBS]). That checks them, sets triplet, dir, jobs, cc (the target's C
# compiler), prefix (DIR/install), log and work (DIR/build, empty), takes
# DIR's lock (one build at a time per DIR: a configure step and the CI
# stage may both ask for it) and exits 0 when a finished build is cached
# there (the stamp file is written last). `deb_source_unpack [OPTIONS]`
# fetches the source once (about 10 MB, kept in DIR/src; when the newest
# version the index names is gone from the mirror, as after a security
# update, the older ones are tried in turn), unpacks it with dpkg-source
# OPTIONS into tree and sets version. `deb_source_finish` checks the
# outputs, writes the stamp and removes the unpacked tree and the build.
# `fail MESSAGE` stops with the log's last lines.
#
# apt needs a deb-src entry (scripts/enable-deb-src.sh) and dpkg-dev.

fail() {
  echo "$name: $1; the last lines of $log:" >&2
  tail -n 25 "$log" >&2
  exit 1
}

deb_source_start() {
  if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: $name TRIPLET DIR [JOBS]" >&2
    exit 2
  fi
  triplet=$1
  mkdir -p "$2"
  dir=$(cd "$2" && pwd)
  jobs=${3:-6}
  case "$triplet" in
    i686-w64-mingw32|x86_64-w64-mingw32) ;;
    *) echo "$name: unknown target '$triplet'" >&2; exit 2 ;;
  esac
  cc=$(command -v "$triplet-gcc-posix" || command -v "$triplet-gcc" || true)
  if [ -z "$cc" ]; then
    echo "$name: no $triplet C compiler" >&2
    exit 2
  fi

  prefix="$dir/install"
  stamp="$prefix/.kiv-$library-$triplet"
  exec 9>"$dir/.lock"
  flock 9

  local cached=1 f
  [ -f "$stamp" ] || cached=0
  for f in "${outputs[@]}"; do
    [ -f "$prefix/$f" ] || cached=0
  done
  if [ "$cached" = 1 ]; then
    echo "$name: cached in $prefix ($(cat "$stamp"))"
    exit 0
  fi

  log="$dir/build.log"
  : >"$log"
  work="$dir/build"
  rm -rf "$work" "$prefix"
  mkdir -p "$work"
}

deb_source_unpack() {
  local src="$dir/src" v
  tree="$src/$package"
  dsc=$(ls "$src/${package}_"*.dsc 2>/dev/null | head -n 1 || true)
  if [ -z "$dsc" ]; then
    rm -rf "$src"
    mkdir -p "$src"
    echo "$name: fetching Debian's $package source"
    if ! (cd "$src" && apt-get source --download-only "$package") >>"$log" 2>&1; then
      for v in $(apt-cache showsrc "$package" 2>>"$log" |
                 sed -n 's/^Version: //p' | sort -r -V); do
        rm -f "$src/${package}_"*.dsc
        if (cd "$src" && apt-get source --download-only "$package=$v") >>"$log" 2>&1
        then
          break
        fi
      done
    fi
    dsc=$(ls "$src/${package}_"*.dsc 2>/dev/null | head -n 1 || true)
    [ -n "$dsc" ] ||
      fail "apt-get source $package failed (is there a deb-src entry? see scripts/enable-deb-src.sh)"
  fi
  rm -rf "$tree"
  if ! dpkg-source "$@" -x "$dsc" "$tree" >>"$log" 2>&1; then
    fail "dpkg-source could not unpack $dsc"
  fi
  version=$(basename "$dsc" .dsc)
}

deb_source_finish() {
  local f
  for f in "${outputs[@]}"; do
    [ -f "$prefix/$f" ] || fail "the build installed no $f"
  done
  echo "$version" >"$stamp"
  rm -rf "$work" "$tree"
  echo "$name: installed in $prefix"
}
