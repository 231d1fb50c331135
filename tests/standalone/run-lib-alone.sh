#!/bin/sh
# SPDX-License-Identifier: MIT
# run-lib-alone.sh WORK_DIR
#
# The library alone, as a project that uses only a compiler, CMake and Ninja
# would build it: configures and builds the source tree with the tools and
# tests off, shared and static, with every file of the tools', tests' and
# benchmarks' dependency packages hidden (bind mounts in a mount namespace
# of this script's own, so nothing outside sees them), then checks that the
# configure looked none of them up, the shared library's name, links and
# SONAME, that a header of another version than the project's stops the
# configure, and that a C host links the static library alone. Needs root (or unshare rights); fails on the first wrong
# step.
set -eu

if [ $# -ne 1 ]; then
  echo "usage: run-lib-alone.sh WORK_DIR" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$1"
work=$(cd "$1" && pwd)

if [ "${KIV_LIB_ALONE_INNER:-}" != 1 ]; then
  # The headers, CMake packages and pkg-config files of the dependencies.
  deps="libgtest-dev libgmock-dev googletest libcli11-dev nlohmann-json3-dev
        libgettextpo-dev libutfcpp-dev libbenchmark-dev"
  # shellcheck disable=SC2086
  dpkg -L $deps 2>/dev/null |
    grep -E '^/usr/(include|lib/[^/]+/cmake|lib/cmake|share/cmake|lib/[^/]+/pkgconfig|share/pkgconfig|lib/[^/]+/lib|src)/' |
    grep -vE '^/usr/(lib/[^/]+|share)/(cmake|pkgconfig)$' >"$work/hidden.list" || true
  [ -s "$work/hidden.list" ] || { echo "run-lib-alone.sh: no dependency files found to hide" >&2; exit 1; }
  exec env KIV_LIB_ALONE_INNER=1 unshare -m --propagation private sh "$0" "$work"
fi

empty="$work/empty"
mkdir -p "$empty"
hidden=0
while read -r path; do
  if [ -d "$path" ] && ! [ -L "$path" ]; then
    mount --bind "$empty" "$path" 2>/dev/null && hidden=$((hidden + 1)) || true
  elif [ -f "$path" ]; then
    mount --bind /dev/null "$path" 2>/dev/null && hidden=$((hidden + 1)) || true
  fi
done <"$work/hidden.list"
[ -e /usr/include/gtest/gtest.h ] && { echo "run-lib-alone.sh: could not hide GoogleTest" >&2; exit 1; }
echo "run-lib-alone.sh: $hidden dependency files and directories hidden"

for kind in shared static; do
  static=OFF
  [ $kind = static ] && static=ON
  dir="$work/$kind"
  rm -rf "$dir"
  cmake -S "$source_dir" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc \
    -DKIV_BUILD_TESTS=OFF -DKIV_BUILD_TOOLS=OFF -DKIV_LANG_STATIC=$static \
    >"$dir.log" 2>&1 || { cat "$dir.log" >&2; echo "run-lib-alone.sh: $kind: configure failed" >&2; exit 1; }
  if grep -E '^(GTest|GMock|CLI11|nlohmann_json|benchmark)_DIR:|^KIV_(GETTEXTPO|UTFCPP)_' "$dir/CMakeCache.txt"; then
    echo "run-lib-alone.sh: $kind: the configure looked up a dependency (above)" >&2
    exit 1
  fi
  cmake --build "$dir" -j "${KIV_JOBS:-6}" >>"$dir.log" 2>&1 || { cat "$dir.log" >&2; echo "run-lib-alone.sh: $kind: build failed" >&2; exit 1; }
done
# The versioned file, its links and the SONAME, all from the project version.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$work/shared/CMakeCache.txt")
major=${version%%.*}
lib="$work/shared/src/abi"
[ -f "$lib/libkiv_lang.so.$version" ] && [ -L "$lib/libkiv_lang.so.$major" ] &&
  [ -L "$lib/libkiv_lang.so" ] ||
  { ls -l "$lib" >&2; echo "run-lib-alone.sh: not libkiv_lang.so.$version with its links" >&2; exit 1; }
soname=$(objdump -p "$lib/libkiv_lang.so.$version" | awk '$1 == "SONAME" { print $2 }')
[ "$soname" = "libkiv_lang.so.$major" ] ||
  { echo "run-lib-alone.sh: SONAME '$soname'" >&2; exit 1; }

# A header whose version differs from the project's stops the configure.
tree="$work/tree"
rm -rf "$tree"
mkdir -p "$tree"
(cd "$source_dir" && tar --exclude=./build --exclude=./.git -cf - .) | (cd "$tree" && tar -xf -)
sed -i 's/^#define KIV_LANG_VERSION_MINOR .*/#define KIV_LANG_VERSION_MINOR 99/' "$tree/include/kiv_lang.h"
if cmake -S "$tree" -B "$work/wrong-version" -G Ninja -DKIV_BUILD_TESTS=OFF \
     -DKIV_BUILD_TOOLS=OFF >"$work/wrong-version.log" 2>&1; then
  echo "run-lib-alone.sh: a header of another version configured" >&2
  exit 1
fi
grep -q "KIV_LANG_VERSION_\* to the project version" "$work/wrong-version.log" ||
  { cat "$work/wrong-version.log" >&2; echo "run-lib-alone.sh: no version message" >&2; exit 1; }

# The static archive stands alone: a C host links it and the C++ runtime.
gcc -std=c11 -DKIV_LANG_STATIC -I"$source_dir/include" "$source_dir/tests/host/host.c" \
  -o "$work/host_static" "$work/static/src/abi/libkiv_lang.a" -lstdc++ -lm
echo "run-lib-alone.sh: the library alone builds, shared and static, without any dependency"
