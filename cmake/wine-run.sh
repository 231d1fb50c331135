#!/bin/sh
# SPDX-License-Identifier: MIT
# wine-run.sh ARCH PREFIX PROGRAM [ARGS...]
#
# Runs a Windows program of the cross builds under Wine; CTest uses it as the
# cross-compiling emulator. ARCH is win32 (i686 builds) or win64 (x86_64
# builds); PREFIX is the Wine prefix to use, kept inside the build tree so
# that builds never share or touch the user's ~/.wine.
#
# The prefix is initialised once, under a lock because CTest starts several
# tests at the same time. The program's exit status is passed on unchanged,
# so a failing test fails under CTest as it does natively.
set -eu

if [ $# -lt 3 ]; then
  echo "usage: wine-run.sh win32|win64 PREFIX PROGRAM [ARGS...]" >&2
  exit 2
fi
arch=$1
prefix=$2
shift 2

case "$arch" in
  win32) loader=/usr/lib/wine/wine ;;
  win64) loader=/usr/lib/wine/wine64 ;;
  *) echo "wine-run.sh: unknown architecture '$arch'" >&2; exit 2 ;;
esac
if [ ! -x "$loader" ]; then
  echo "wine-run.sh: $loader is missing (install wine32:i386 / wine64)" >&2
  exit 2
fi

export WINEPREFIX="$prefix"
export WINEARCH="$arch"
export WINEDEBUG=-all
# The 64-bit server serves both kinds of prefix.
export WINESERVER="${WINESERVER:-/usr/lib/wine/wineserver64}"

mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$prefix/.kiv-ready" ]; then
    # A prefix without the mark is left over from an interrupted start.
    rm -rf "$prefix"
    # No Mono or Gecko: console programs need neither, and their installers
    # would ask questions.
    # Programs started from here must not inherit the lock (fd 9): the
    # server and the prefix's system processes outlive this script and
    # would hold it.
    if ! WINEDLLOVERRIDES="mscoree=;mshtml=" "$loader" wineboot -i \
        >"$prefix.init.log" 2>&1 9>&-; then
      echo "wine-run.sh: wineboot failed, see $prefix.init.log" >&2
      exit 1
    fi
    # No debugger on a crash: Wine would start winedbg, which waits and
    # then lets the crashed program exit with status 0. With a debugger
    # that cannot start, the program ends with its exception code (5 for
    # an access violation), a failure for CTest.
    if ! "$loader" reg add \
        'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
        /v Debugger /d no-debugger-under-tests /f \
        >>"$prefix.init.log" 2>&1 9>&-; then
      echo "wine-run.sh: could not turn off the debugger, see $prefix.init.log" >&2
      exit 1
    fi
    touch "$prefix/.kiv-ready"
  fi
  # Keep the server (and the prefix's system processes) alive between the
  # tests of one run instead of starting them for each; it stops by itself
  # 30 seconds after the last program. Fails harmlessly when one runs.
  "$WINESERVER" -p30 >/dev/null 2>&1 9>&- || true
) 9>"$prefix.lock"

exec "$loader" "$@"
