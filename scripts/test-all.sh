#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# test-all.sh: the full test run, on a Debian 12 machine, as root.
#
# Installs the Debian packages that are missing, then configures, builds and
# tests every configuration in turn, stopping at the first failure:
#
#   deps          the packages of the whole project (scripts/install-deps.sh)
#   format        every tracked C and C++ source formatted as .clang-format
#                 says (scripts/check-format.sh)
#   release       gcc release build with -Werror, all tests
#   release-host  the installed library used by host programs
#   consumers     an application outside the tree taking the library from an
#                 installed prefix, through FetchContent and through pkg-config
#   deb           the Debian packages built, installed, used and removed
#   lib-alone     the library alone (shared and static) with every
#                 dependency of the tools and tests hidden
#   static        gcc release build of the static library, all tests, and
#                 the consumer projects over its installed prefix
#   asan          clang with ASan + UBSan + LeakSanitizer, all tests
#   asan-host     the same host programs against the sanitized library
#   tsan          clang with ThreadSanitizer: threads sharing the library as
#                 kiv_lang.h allows (the thread stress test, the manager's tests)
#   mingw-i686    32-bit Windows cross build, all tests under Wine, then
#                 the ZIP package unpacked and used in a fresh Wine prefix
#                 against the native tool of the release build, and the
#                 GUI example's self-test in every language (also as
#                 Windows XP and 98) under Wine on Xvfb
#   i686-host     a host program and the DLL's export table under Wine,
#                 and an MSVC-ABI host linked against kiv_lang.lib
#   mingw-x86_64  64-bit Windows cross build, tested the same way
#   x86_64-host   the same for the 64-bit DLL
#   bench         the benchmarks built (not timed)
#   fuzz          every fuzz target run for KIV_FUZZ_SECONDS seconds
#
# Environment: KIV_JOBS (parallel jobs, default: all cores),
# KIV_FUZZ_SECONDS (default 60), KIV_FRESH=1 (reconfigure from scratch),
# KIV_STAGES (names of the stages to run, default: all, in the order above),
# KIV_PRUNE=1 (remove each build tree once the last stage that uses it has
# passed; default 1 when CI is set, 0 otherwise: a full run keeps about 8 GB
# of trees, a pruned one about 4 GB at its peak).
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${KIV_JOBS:-$(nproc)}
fuzz_seconds=${KIV_FUZZ_SECONDS:-60}
fresh=()
if [ "${KIV_FRESH:-0}" = 1 ]; then fresh=(--fresh); fi
if [ -n "${CI:-}" ]; then prune=${KIV_PRUNE:-1}; else prune=${KIV_PRUNE:-0}; fi

# Everything the library, the tools, the tests, the benchmarks, the fuzzers
# and the cross builds need.
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev libgettextpo-dev gettext libcli11-dev libutfcpp-dev
  iso-codes python3 pkg-config locales strace
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32
  xvfb imagemagick fonts-noto-cjk
  wine wine64 wine32:i386
  dpkg-dev llvm lld unzip bsdutils
  man-db groff-base bash-completion file clang-format-14
  libexpat1-dev translate-toolkit qttools5-dev-tools
  qtbase5-dev libicu-dev icu-devtools
)

# ---------------------------------------------------------------------------
# Bookkeeping: a banner per stage, its duration, a summary at the end (also
# after a failure, naming the stage that failed).

stage_names=()
stage_notes=()
stage_seconds=()
current_stage=
current_start=0
tests_passed=0
tests_failed=0
run_start=$(date +%s)

duration() {
  local s=$1
  if [ "$s" -ge 60 ]; then printf '%dm%02ds' $((s / 60)) $((s % 60)); else printf '%ds' "$s"; fi
}

banner() {
  printf '\n%s\n== %s (%s)\n%s\n' \
    "==========================================================================" \
    "$1" "$(date -u +%H:%M:%S)" \
    "=========================================================================="
}

# Set by a stage to say how it went (e.g. "skipped: no fuzz/run-fuzzers.sh").
stage_note=

run_stage() {
  local name=$1 fn=$2
  current_stage=$name
  stage_note=
  banner "$name"
  current_start=$(date +%s)
  "$fn"
  local took=$(($(date +%s) - current_start))
  stage_names+=("$name")
  stage_notes+=("${stage_note:-passed}")
  stage_seconds+=("$took")
  current_stage=
  echo "-- $name: ${stage_note:-passed} in $(duration "$took")"
  if [ "$prune" = 1 ]; then prune_after "$name"; fi
}

# The build trees each stage is the last to use. release stays until the
# Windows stages are done (they run its native tool against the packages).
prune_after() {
  local trees=
  case $1 in
    lib-alone) trees=lib-alone ;;
    static) trees=static ;;
    asan-host) trees=asan ;;
    tsan) trees=tsan ;;
    i686-host) trees=mingw-i686 ;;
    x86_64-host) trees="mingw-x86_64 release" ;;
    bench) trees=bench ;;
    fuzz) trees=fuzz ;;
  esac
  local tree
  for tree in $trees; do
    if [ -d "$root/build/$tree" ]; then
      stop_wine "$tree"
      rm -rf "${root:?}/build/$tree"
    fi
  done
}

# Free space where the trees are built, in MiB.
free_mib() { df -Pm "$root" | awk 'NR == 2 { print $4 }'; }

summary() {
  local status=$?
  set +e
  banner "summary"
  local i
  for i in "${!stage_names[@]}"; do
    printf '  %-14s %-8s %s\n' "${stage_names[$i]}" \
      "$(duration "${stage_seconds[$i]}")" "${stage_notes[$i]}"
  done
  if [ -n "$current_stage" ]; then
    printf '  %-14s %-8s FAILED (exit status %d)\n' "$current_stage" \
      "$(duration $(($(date +%s) - current_start)))" "$status"
  fi
  echo "  total          $(duration $(($(date +%s) - run_start))) on $jobs jobs, $(free_mib) MiB free at the end"
  if [ "$status" -eq 0 ]; then
    echo "test-all: every stage passed"
    if [ $((tests_passed + tests_failed)) -gt 0 ]; then
      echo "tests: $tests_passed passed, $tests_failed failed"
    fi
  else
    echo "test-all: FAILED in stage ${current_stage:-?}"
  fi
}
trap summary EXIT

# ---------------------------------------------------------------------------
# Helpers.

configure() {
  local preset=$1
  shift
  cmake --preset "$preset" "${fresh[@]}" "$@"
}

build() {
  cmake --build --preset "$1" -j "$jobs"
}

# Runs the CTest suite of a preset and adds its counts to the totals.
run_tests() {
  local preset=$1
  local log="$root/build/$preset/ctest.log"
  ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$log"
  count_tests "$log"
}

# Adds the counts of a CTest log to the totals and notes them.
count_tests() {
  local line total failed
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1)
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  failed=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  tests_passed=$((tests_passed + total - failed))
  tests_failed=$((tests_failed + failed))
  stage_note="passed ($total test programs)"
}

# Stops the Wine server of a cross build's prefix, so that nothing of the
# run stays behind.
stop_wine() {
  local prefix="$root/build/$1/wineprefix"
  if [ -d "$prefix" ]; then
    WINEPREFIX="$prefix" /usr/lib/wine/wineserver64 -k 2>/dev/null || true
  fi
}

# ---------------------------------------------------------------------------
# Stages.

stage_deps() {
  bash scripts/install-deps.sh "${packages[@]}"
  # The Windows builds cross-build libgettextpo from Debian's source.
  bash scripts/enable-deb-src.sh
}

stage_format() { bash scripts/check-format.sh; }

stage_release() {
  configure release -DKIV_WERROR=ON
  build release
  run_tests release
}

stage_asan() {
  configure asan
  build asan
  run_tests asan
}

stage_tsan() {
  configure tsan
  build tsan
  run_tests tsan
}

# The installed library (headers, library, CMake and pkg-config files) used
# by host programs that see nothing else of the project.
host_check() {
  local script=tests/host/run-install-test.sh
  if [ ! -f "$script" ]; then
    stage_note="skipped: no $script"
    return
  fi
  sh "$script" "build/$1"
}
stage_release_host() { host_check release; }

stage_consumers() {
  KIV_JOBS="$jobs" sh tests/consumer/run-consumers.sh build/release
}

stage_deb() {
  KIV_JOBS="$jobs" sh tests/deb/run-deb-check.sh build/release
}

stage_lib_alone() {
  KIV_JOBS="$jobs" sh tests/standalone/run-lib-alone.sh build/lib-alone
}

# No preset: the release preset's settings with KIV_LANG_STATIC.
stage_static() {
  local dir="$root/build/static"
  cmake -S "$root" -B "$dir" -G Ninja "${fresh[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
    -DKIV_LANG_STATIC=ON -DKIV_WERROR=ON
  cmake --build "$dir" -j "$jobs"
  MALLOC_PERTURB_=165 ctest --test-dir "$dir" -j "$jobs" --output-on-failure \
    --no-tests=error 2>&1 |
    tee "$dir/ctest.log"
  count_tests "$dir/ctest.log"
  # The installed static library, taken by the consumer projects.
  KIV_JOBS="$jobs" sh tests/consumer/run-consumers.sh build/static
}
stage_asan_host() { host_check asan; }

# A Windows cross build: libgettextpo and libexpat cross-built for the
# tool (once per build tree, cached there), the build, its tests under
# Wine, then the ZIP package compared against the native tool (built here
# if the release stage has not run).
mingw_stage() {
  local preset=$1 triplet=$2
  bash scripts/build-gettextpo-mingw.sh "$triplet" "build/$preset/gettextpo" "$jobs"
  bash scripts/build-expat-mingw.sh "$triplet" "build/$preset/expat" "$jobs"
  configure "$preset"
  build "$preset"
  run_tests "$preset"
  local note=$stage_note
  stop_wine "$preset"
  if [ ! -x build/release/tools/kivlang ] || [ ! -d build/release/examples/lang ]; then
    configure release
    cmake --build --preset release -j "$jobs" --target kivlang kiv_examples
  fi
  sh tests/host/run-zip-test.sh "build/$preset" build/release
  # The GUI example in every language, on a virtual X server.
  python3 tests/examples/run-win32-self-test.py "build/$preset" build/release
  stage_note="$note; package and GUI tested"
}
stage_mingw_i686() { mingw_stage mingw-i686 i686-w64-mingw32; }
stage_mingw_x86_64() { mingw_stage mingw-x86_64 x86_64-w64-mingw32; }

# A host program loading the DLL under Wine (and the DLL's export table).
wine_host_check() {
  local script=tests/host/run-wine-host.sh
  if [ ! -f "$script" ]; then
    script=tests/host/run-install-test.sh
  fi
  if [ ! -f "$script" ]; then
    stage_note="skipped: no tests/host/run-wine-host.sh"
    return
  fi
  sh "$script" "build/$1"
  sh tests/host/run-msvc-host.sh "build/$1"
  stop_wine "$1"
}
stage_i686_host() { wine_host_check mingw-i686; }
stage_x86_64_host() { wine_host_check mingw-x86_64; }

# The benchmarks must keep building; timing them is not a test.
stage_bench() {
  configure bench
  build bench
}

# fuzz/run-fuzzers.sh builds the fuzz targets of the build directory it is
# given and runs each for the given number of seconds.
stage_fuzz() {
  configure fuzz
  local script=fuzz/run-fuzzers.sh
  if [ ! -f "$script" ]; then
    build fuzz
    stage_note="built; not run: no $script"
    return
  fi
  FUZZ_BUILD_JOBS="$jobs" bash "$script" "$fuzz_seconds" "$root/build/fuzz"
  stage_note="passed (${fuzz_seconds}s per target)"
}

# ---------------------------------------------------------------------------

all_stages=(
  "deps stage_deps"
  "format stage_format"
  "release stage_release"
  "release-host stage_release_host"
  "consumers stage_consumers"
  "deb stage_deb"
  "lib-alone stage_lib_alone"
  "static stage_static"
  "asan stage_asan"
  "asan-host stage_asan_host"
  "tsan stage_tsan"
  "mingw-i686 stage_mingw_i686"
  "i686-host stage_i686_host"
  "mingw-x86_64 stage_mingw_x86_64"
  "x86_64-host stage_x86_64_host"
  "bench stage_bench"
  "fuzz stage_fuzz"
)

echo "test-all: $(nproc) cores, $jobs jobs, source $root, $(free_mib) MiB free"
if [ "$(free_mib)" -lt 4096 ]; then
  echo "test-all: warning: less than 4 GiB free under $root; a full run" \
    "needs about 4 GiB with KIV_PRUNE=1 and 8 GiB without" >&2
fi
for entry in "${all_stages[@]}"; do
  read -r name fn <<<"$entry"
  if [ -n "${KIV_STAGES:-}" ] && [[ " $KIV_STAGES " != *" $name "* ]]; then
    continue
  fi
  run_stage "$name" "$fn"
done
