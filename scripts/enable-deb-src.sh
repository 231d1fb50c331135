#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# enable-deb-src.sh
#
# Makes Debian's source packages reachable for `apt-get source`: for every
# "Types: deb" stanza of /etc/apt/sources.list.d/debian.sources (or every
# "deb" line of /etc/apt/sources.list) a matching deb-src entry is written to
# a file of its own, then the package lists are updated. Does nothing when
# apt already knows a deb-src entry. Needs root (or sudo) only when it writes.
set -euo pipefail

has_src() {
  grep -rqsE '^[[:space:]]*(Types:.*deb-src|deb-src[[:space:]])' \
    /etc/apt/sources.list /etc/apt/sources.list.d/
}
if has_src; then
  echo "enable-deb-src: a deb-src entry exists"
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || {
    echo "enable-deb-src: not root and no sudo; add a deb-src entry by hand" >&2
    exit 1
  }
  sudo=(sudo)
fi

deb822=/etc/apt/sources.list.d/debian.sources
if [ -f "$deb822" ]; then
  target=/etc/apt/sources.list.d/kiv-deb-src.sources
  # The same stanzas with deb-src as their only type.
  content=$(sed -E 's/^Types:.*/Types: deb-src/' "$deb822")
elif [ -f /etc/apt/sources.list ]; then
  target=/etc/apt/sources.list.d/kiv-deb-src.list
  content=$(sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list)
else
  echo "enable-deb-src: no apt sources found" >&2
  exit 1
fi
if [ -z "$content" ]; then
  echo "enable-deb-src: no deb entry to mirror" >&2
  exit 1
fi
printf '%s\n' "$content" | "${sudo[@]}" tee "$target.tmp" >/dev/null
"${sudo[@]}" mv "$target.tmp" "$target"
echo "enable-deb-src: wrote $target"
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
