#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# install-deps.sh PKG...
#
# Installs those of the named Debian packages that are not installed yet.
# Runs `apt-get update` once, and only when something is missing. A package
# of the i386 architecture (NAME:i386) turns that architecture on first.
# Needs root (or sudo) only when something is missing.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

if [ $# -eq 0 ]; then
  echo "usage: install-deps.sh PKG..." >&2
  exit 2
fi

# A name without an architecture may match the package of several
# architectures (one line each); any one installed will do.
installed() {
  local status
  status=$(dpkg-query -W -f='${db:Status-Status}\n' "$1" 2>/dev/null) || return 1
  grep -qx installed <<<"$status"
}

missing=()
for pkg in "$@"; do
  installed "$pkg" || missing+=("$pkg")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all $# packages installed"
  exit 0
fi
echo "install-deps: installing ${missing[*]}"

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || {
    echo "install-deps: not root and no sudo; install ${missing[*]} by hand" >&2
    exit 1
  }
  sudo=(sudo --preserve-env=DEBIAN_FRONTEND)
fi

for pkg in "${missing[@]}"; do
  if [[ $pkg == *:i386 ]]; then
    if [ "$(dpkg --print-architecture)" != i386 ] &&
       ! dpkg --print-foreign-architectures | grep -qx i386; then
      "${sudo[@]}" dpkg --add-architecture i386
    fi
    break
  fi
done

"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q "${missing[@]}"

# Refuse to report success for a package that apt did not install after all.
still=()
for pkg in "${missing[@]}"; do
  installed "$pkg" || still+=("$pkg")
done
if [ ${#still[@]} -ne 0 ]; then
  echo "install-deps: still missing after apt-get: ${still[*]}" >&2
  exit 1
fi
