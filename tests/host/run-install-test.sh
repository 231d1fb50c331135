#!/bin/sh
# SPDX-License-Identifier: MIT
# run-install-test.sh BUILD_DIR
#
# Installs the kiv_lang of a native build into BUILD_DIR/install-test/prefix,
# builds the C and C++ hosts against that prefix alone (CMake package, and
# the C host once more through pkg-config) and runs them over a fixture
# directory written by kiv_lang_fixture_gen. Fails on the first wrong step.
# A cross build (mingw) is skipped: run-wine-host.sh covers it.
set -eu

# build, here, cache and cached (see build_dir.sh).
. "$(dirname "$0")/build_dir.sh"

if [ "$(cached CMAKE_SYSTEM_NAME)" = Windows ] ||
   [ -n "$(cached CMAKE_CROSSCOMPILING_EMULATOR)" ] ||
   grep -q '^CMAKE_TOOLCHAIN_FILE:.*mingw' "$cache"; then
  echo "run-install-test.sh: cross build, skipped (see run-wine-host.sh)"
  exit 0
fi

cc=$(cached CMAKE_C_COMPILER)
cxx=$(cached CMAKE_CXX_COMPILER)
# A sanitized library needs hosts built with the same sanitizers, which
# bring the runtime it refers to.
sanitize=$(printf '%s\n' "$(cached CMAKE_CXX_FLAGS) $(cached CMAKE_EXE_LINKER_FLAGS)" |
  tr ' ' '\n' | grep -E '^-fsanitize|^-fno-omit-frame-pointer' | sort -u | tr '\n' ' ' || true)
# The library's C++ code needs the C++ parts of the sanitizer runtime, which
# clang links into a C program only when asked.
link_sanitize=$sanitize
if [ -n "$sanitize" ] && "$cc" --version 2>/dev/null | grep -q clang; then
  link_sanitize="$sanitize -fsanitize-link-c++-runtime -lstdc++"
fi

work="$build/install-test"
rm -rf "$work"
mkdir -p "$work/fixture"

cmake --build "$build" --target kiv_lang kiv_lang_fixture_gen
for component in kiv_lang_runtime kiv_lang_dev; do
  cmake --install "$build" --prefix "$work/prefix" --component "$component" >/dev/null
done

"$build/tests/lang/kiv_lang_fixture_gen" "$work/fixture"

generator=
if command -v ninja >/dev/null 2>&1; then generator="-G Ninja"; fi
# shellcheck disable=SC2086
cmake -S "$here" -B "$work/hosts" $generator \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
  -DCMAKE_EXE_LINKER_FLAGS="$link_sanitize" >"$work/hosts.log" 2>&1 ||
  { cat "$work/hosts.log" >&2; exit 1; }
cmake --build "$work/hosts" >>"$work/hosts.log" 2>&1 ||
  { cat "$work/hosts.log" >&2; exit 1; }

"$work/hosts/host_c" "$work/fixture"
"$work/hosts/host_cpp" "$work/fixture"

# The C host once more, through pkg-config alone.
pc=$(find "$work/prefix" -name kiv_lang.pc | head -n 1)
if command -v pkg-config >/dev/null 2>&1 && [ -n "$pc" ]; then
  export PKG_CONFIG_PATH
  PKG_CONFIG_PATH=$(dirname "$pc")
  libdir=$(pkg-config --variable=libdir kiv_lang)
  # shellcheck disable=SC2046,SC2086
  "$cc" -std=c11 $sanitize $(pkg-config --cflags kiv_lang) "$here/host.c" \
    -o "$work/host_c_pkgconfig" $(pkg-config --libs kiv_lang) $link_sanitize \
    -Wl,-rpath,"$libdir"
  "$work/host_c_pkgconfig" "$work/fixture"
else
  echo "run-install-test.sh: pkg-config or kiv_lang.pc missing" >&2
  exit 1
fi

echo "run-install-test.sh: installed library and hosts OK"
