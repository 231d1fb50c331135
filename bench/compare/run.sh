#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# run.sh [benchmark options...]
#
# Reproduces docs/performance.md: installs what the comparison needs,
# generates the de_DE.UTF-8 locale that dgettext is measured under, builds
# the bench preset, and runs
#   1. kiv_bench_compare: every timed figure beside its reference (gettext,
#      Qt, ICU, a hash map, plain-file floors), in one run, ending with a
#      table of ratios and goals (options are passed on, e.g.
#      --benchmark_repetitions=5);
#   2. kiv_bench_memory: heap bytes per record after a load against the
#      payload's, and the allocations of 100,000 lookups;
#   3. the read count of one load: kiv_load_once under
#      `strace -c -e trace=read,pread64`, against one read per 1 MiB of
#      the file plus a small constant;
#   4. kiv_bench_plural: getPluralString against dngettext and against
#      getLocalString of the same ids, on GnuPG's Russian catalog;
#   5. kiv_bench_message: the printf form of a message against snprintf,
#      the brace form against fmt::format, allocations counted;
#   6. kiv_startup_compare: start-up to the first German string over every
#      installed coreutils catalog against the floor of a start-up that
#      reads the files, beside gettext's, Qt's and ICU's, in fresh processes
#      (41 alternating samples of each side, medians), and the resident
#      memory of each.
# Exits non-zero when a step fails or the read count is over its limit;
# timing goals are reported, not enforced (they depend on the machine).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

bash scripts/install-deps.sh cmake ninja-build g++ libbenchmark-dev gettext \
  libgettextpo-dev locales strace coreutils qtbase5-dev qttools5-dev-tools \
  libicu-dev icu-devtools libfmt-dev

if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "run.sh: generating the de_DE.UTF-8 locale"
  localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

cmake --preset bench >/dev/null
cmake --build --preset bench -j6 --target kiv_bench_compare kiv_bench_memory \
  kiv_load_once kiv_bench_plural kiv_startup_probe kiv_startup_probe_qt \
  kiv_startup_probe_icu kiv_startup_compare kivlang kiv_bench_message
bin="$root/build/bench/bench/compare"

echo
echo "== machine"
lscpu | grep -E '^(Model name|CPU\(s\)|Thread\(s\) per core|Core\(s\) per socket|L2 cache|L3 cache):' || true

echo
echo "== timed comparisons"
"$bin/kiv_bench_compare" --benchmark_color=false "$@"

echo
echo "== heap use"
"$bin/kiv_bench_memory"

echo
echo "== read calls of one load"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bin/kiv_load_once" make "$tmp/lang"
size=$(stat -c %s "$tmp/lang/kivbench_de-de.kivLang")
strace -f -c -o "$tmp/strace.txt" -e trace=read,pread64 "$bin/kiv_load_once" load "$tmp/lang"
calls=$(awk '$NF == "read" || $NF == "pread64" { n += $4 } END { print n + 0 }' "$tmp/strace.txt")
limit=$(( (size + 1048575) / 1048576 + 32 ))
echo "| read calls of one load ($size bytes) | $calls | one per 1 MiB + 32 = $limit | $( [ "$calls" -le "$limit" ] && echo yes || echo NO ) |"

echo
echo "== plural lookups"
"$bin/kiv_bench_plural" --benchmark_color=false "$@"

echo
echo "== messages: printf form against snprintf, brace form against fmt::format"
"$bin/kiv_bench_message" --benchmark_color=false "$@"

echo
echo "== start-up, fresh processes"
"$bin/kiv_startup_compare" "$bin/kiv_startup_probe" "$bin/kiv_startup_probe_qt" \
  "$bin/kiv_startup_probe_icu" "$root/build/bench/tools/kivlang" 41 \
  2> >(grep -v 'warning: internationalized messages' >&2)

[ "$calls" -le "$limit" ]
