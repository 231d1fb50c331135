#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every fuzz target for SECONDS seconds and fails on any finding.
#
#   fuzz/run-fuzzers.sh SECONDS [BUILD_DIR]
#
# BUILD_DIR (default: build/fuzz under the source tree) is configured with
# the "fuzz" preset when it is the default and the preset exists, otherwise
# directly (clang, KIV_BUILD_FUZZ=ON), and the fuzzers are built. Seeds are
# generated into BUILD_DIR/fuzz/seeds (plus every example language found in
# the build tree); the growing corpus stays in BUILD_DIR/fuzz/corpus, the
# logs in BUILD_DIR/fuzz/logs and anything found in BUILD_DIR/fuzz/findings.
#
# A crash, a sanitizer report, a leak, an input that runs longer than
# FUZZ_TIMEOUT seconds (default 20) or needs more than FUZZ_RSS_MB megabytes
# (default 2048) is a finding. FUZZ_JOBS (default 4) is the number of
# targets run at the same time.
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 || ! $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [BUILD_DIR]" >&2
  exit 2
fi
seconds=$1
src_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
default_build="$src_dir/build/fuzz"
build_dir=${2:-$default_build}
timeout_s=${FUZZ_TIMEOUT:-20}
rss_mb=${FUZZ_RSS_MB:-2048}
jobs=${FUZZ_JOBS:-4}
targets=(exports lang_tag container_walk chunk_write json_form file_name io_faults plural_rule message bilingual)

if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
  if [[ "$build_dir" == "$default_build" && -f "$src_dir/CMakePresets.json" ]] &&
     grep -q '"name": *"fuzz"' "$src_dir/CMakePresets.json"; then
    (cd "$src_dir" && cmake --preset fuzz)
  else
    CC=clang CXX=clang++ cmake -S "$src_dir" -B "$build_dir" -G Ninja \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_BUILD_FUZZ=ON \
      -DKIV_BUILD_TESTS=OFF -DKIV_BUILD_TOOLS=OFF
  fi
fi
cmake --build "$build_dir" --target fuzz -j "${FUZZ_BUILD_JOBS:-8}"

fuzz_dir="$build_dir/fuzz"
seeds="$fuzz_dir/seeds"
rm -rf "$seeds"
"$fuzz_dir/fuzz_make_seeds" "$seeds"
# The example languages of whatever was built in the tree, if any.
while IFS= read -r -d '' f; do
  cp "$f" "$seeds/exports/" && cp "$f" "$seeds/container_walk/"
done < <(find "$build_dir" "$src_dir/build" -name '*.kivLang' -path '*examples*' \
           -not -path '*/fuzz/*' -print0 2>/dev/null || true)
# Plural rules of real languages, as the machine's catalogs carry them.
mkdir -p "$seeds/plural_rule"
i=0
for rule in "nplurals=1; plural=0;" "nplurals=2; plural=(n != 1);" \
    "nplurals=2; plural=(n > 1);" \
    "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);" \
    "nplurals=4; plural=(n%100==1 ? 1 : n%100==2 ? 2 : n%100==3 || n%100==4 ? 3 : 0);" \
    "nplurals=5; plural=n==1 ? 0 : n==2 ? 1 : (n>2 && n<7) ? 2 :(n>6 && n<11) ? 3 : 4;" \
    "nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5;"; do
  printf '%s' "$rule" >"$seeds/plural_rule/rule$i"
  i=$((i + 1))
done
# Messages in both syntaxes (first byte: bit 0 braces, bit 1 UTF-16).
mkdir -p "$seeds/message"
i=0
for m in 'P%2$s: %1$d Dateien %3$-8.3f %%' 'P%#010.4x|%+.3e|%-*s|%.0a' \
    'P%I64d %I32u %hhd %lld %zu %Lg' \
    'A{name} {0}, {gender, select, female {sie} other {{n} es}} {{x}}' \
    'A{x, select, a {{y, select, b {c} other {d}}} other {e}}'; do
  printf '%s' "$m" >"$seeds/message/message$i"
  i=$((i + 1))
done
# XLIFF 1.2, XLIFF 2.0 and TS documents with the shapes the readers know.
mkdir -p "$seeds/bilingual"
printf '%s' '<xliff version="1.2"><file target-language="pl"><body><trans-unit id="h" restype="x-gettext-domain-header"><source/><target>Plural-Forms: nplurals=3; plural=n==1 ? 0 : n<5 ? 1 : 2;
</target></trans-unit><trans-unit id="1" resname="k" approved="yes"><source>a</source><target state="translated">b</target><context-group><context context-type="x-gettext-msgctxt">c</context></context-group></trans-unit><group restype="x-gettext-plurals"><trans-unit id="2[0]"><source>%d f</source><target>x</target></trans-unit><trans-unit id="2[1]"><source>%d fs</source><target>y</target></trans-unit></group><trans-unit id="3" xml:space="default"><source> s  t </source></trans-unit></body></file></xliff>' \
  >"$seeds/bilingual/xliff12"
printf '%s' '<xliff version="2.0" srcLang="en" trgLang="de"><file id="f"><unit id="u" name="k"><notes><note category="x-gettext-msgctxt">c</note></notes><segment state="translated"><source>a<cp hex="0007"/></source><target>b</target></segment><ignorable><source> </source></ignorable><segment state="initial"><source>z</source></segment></unit><group id="g" type="x-gettext:plurals"><unit id="p0"><segment><source>%d d</source><target>t</target></segment></unit><unit id="p1"><segment><source>%d ds</source><target>u</target></segment></unit></group></file></xliff>' \
  >"$seeds/bilingual/xliff20"
printf '%s' '<!DOCTYPE TS><TS version="2.1" language="cs"><extra-po-header-plural_forms>nplurals=3; plural=n==1 ? 0 : n<5 ? 1 : 2;</extra-po-header-plural_forms><extra-po-headers>Plural-Forms</extra-po-headers><context><name>N</name><message id="i" numerus="yes"><source>%n f</source><comment>m</comment><translation><numerusform>a</numerusform><numerusform>b<byte value="x1b"/></numerusform></translation></message><message><source>o</source><translation type="obsolete">x</translation></message></context></TS>' \
  >"$seeds/bilingual/ts"
mkdir -p "$fuzz_dir/logs" "$fuzz_dir/findings"

run_one() {
  local t=$1
  local corpus="$fuzz_dir/corpus/$t" findings="$fuzz_dir/findings/$t"
  mkdir -p "$corpus" "$findings"
  local rc=0
  "$fuzz_dir/fuzz_$t" \
    -dict="$src_dir/fuzz/kivlang.dict" \
    -max_total_time="$seconds" -timeout="$timeout_s" -rss_limit_mb="$rss_mb" \
    -error_exitcode=77 -timeout_exitcode=78 -print_final_stats=1 \
    -artifact_prefix="$findings/" \
    "$corpus" "$seeds/$t" >"$fuzz_dir/logs/$t.log" 2>&1 || rc=$?
  echo "$rc" >"$fuzz_dir/logs/$t.rc"
}

# Up to FUZZ_JOBS targets at a time, one process each.
running=0
for t in "${targets[@]}"; do
  rm -f "$fuzz_dir/logs/$t.rc"
  run_one "$t" &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

status=0
for t in "${targets[@]}"; do
  log="$fuzz_dir/logs/$t.log"
  rc=$(cat "$fuzz_dir/logs/$t.rc" 2>/dev/null || echo missing)
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" |
            grep -o '[0-9]*$' | tail -1 || true)
  if [[ "$rc" == 0 ]]; then
    echo "fuzz_$t: ok, ${execs:-?} executions in ${seconds}s"
  else
    echo "fuzz_$t: FINDING (exit $rc); see $log and $fuzz_dir/findings/$t" >&2
    grep -E 'finding:|ERROR:|SUMMARY:|runtime error' "$log" | head -5 >&2 || true
    status=1
  fi
done
exit $status
