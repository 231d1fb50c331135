#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the catalog sweep (catalog_sweep.cc) over the gettext catalogs
# installed on this machine.
#
#   catalog-sweep.sh SWEEP KIVLANG [--all | --sample N] [--jobs J] [ROOT...]
#
# SWEEP is the built kivlang_catalog_sweep, KIVLANG the built tool. ROOT
# (default /usr/share/locale) is searched for *.mo files. --sample N (the
# default, N=300) takes N catalogs spread evenly over the sorted list, the
# same ones on every run on the same machine; --all takes every catalog.
# Prints the failures, then one "N passed, M failed" line; exits 1 when any
# catalog failed, 2 on a usage error.
set -euo pipefail

usage() {
  echo "usage: $0 SWEEP KIVLANG [--all | --sample N] [--jobs J] [ROOT...]" >&2
  exit 2
}
[ $# -ge 2 ] || usage
sweep=$1
kivlang=$2
shift 2
sample=300
jobs=${KIV_JOBS:-4}
roots=()
while [ $# -gt 0 ]; do
  case $1 in
    --all) sample=0 ;;
    --sample) [ $# -ge 2 ] || usage; sample=$2; shift ;;
    --jobs) [ $# -ge 2 ] || usage; jobs=$2; shift ;;
    -*) usage ;;
    *) roots+=("$1") ;;
  esac
  shift
done
[ ${#roots[@]} -gt 0 ] || roots=(/usr/share/locale)

list=$(mktemp)
results=$(mktemp)
trap 'rm -f "$list" "$results" "$results.kept"' EXIT
find "${roots[@]}" -name '*.mo' -type f | LC_ALL=C sort > "$list"
total=$(wc -l < "$list")
if [ "$total" -eq 0 ]; then
  echo "catalog-sweep: no .mo files under ${roots[*]}" >&2
  exit 1
fi
if [ "$sample" -gt 0 ] && [ "$total" -gt "$sample" ]; then
  # Every k-th catalog of the sorted list, from the first one on.
  awk -v n="$total" -v s="$sample" 'BEGIN { step = n / s; next_at = 0 }
       NR - 1 >= next_at && taken < s { print; taken++; next_at += step }' \
    "$list" > "$list.sample"
  mv "$list.sample" "$list"
fi
echo "catalog-sweep: $(wc -l < "$list") of $total catalogs, $jobs at a time"

# Each batch prints its failures and closes with its own "sweep:" line.
set +e
tr '\n' '\0' < "$list" | xargs -0 -n 25 -P "$jobs" "$sweep" "$kivlang" > "$results"
set -e
grep -v '^sweep: ' "$results" | grep -v '^SKIP ' | grep -v '^WARN ' || true
skips=$(grep -c '^SKIP ' "$results" || true)
if [ "$skips" -gt 0 ]; then
  echo "catalog-sweep: skipped, by reason:"
  sed -n 's/^SKIP [^:]*: \([^:]*\).*/\1/p' "$results" | sort | uniq -c
fi
grep -v '^WARN ' "$results" > "$results.kept" || true
awk '/^sweep: / { p += $2; f += $4; s += $6; a += $8; w += $11; n += $14 }
     END { printf "catalog-sweep: %d skipped, %d answers compared, %d plural answers compared, %d placeholder warnings on language files\n", s, a, n, w
           printf "%d passed, %d failed\n", p, f
           exit (f > 0 || p == 0) ? 1 : 0 }' "$results"
