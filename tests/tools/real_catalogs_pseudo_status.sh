#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# real_catalogs_pseudo_status.sh KIVLANG WORKDIR [COUNT]
#
# kivlang pseudo and kivlang status on gettext catalogs installed on this
# machine, which nobody here wrote:
#  - for COUNT catalogs (default 40; 0 = all of them), taken in a fixed
#    order: msgunfmt gives the PO, `pseudo` makes a pseudo-language of it,
#    and `check` of that file against the catalog's own build must be
#    clean, so no placeholder of a real message is lost or changed;
#  - the languages of one domain in a catalog directory: `status` must
#    list each of them, with as many translated messages as msgfmt
#    --statistics counts in its PO.
# Exits 0 with a note when the machine has no catalogs or no msgunfmt.
set -euo pipefail
kivlang=$1
work=$2
count=${3:-40}

if ! command -v msgunfmt >/dev/null || ! command -v msgfmt >/dev/null; then
  echo "skipped: no msgunfmt/msgfmt"
  exit 0
fi
mapfile -t catalogs < <(ls /usr/share/locale/*/LC_MESSAGES/*.mo 2>/dev/null | LC_ALL=C sort)
if [ ${#catalogs[@]} -eq 0 ]; then
  echo "skipped: no gettext catalogs on this machine"
  exit 0
fi
rm -rf "$work"
mkdir -p "$work"

# Every stride-th catalog, so that a sample spreads over languages and
# domains.
stride=1
if [ "$count" -gt 0 ] && [ ${#catalogs[@]} -gt "$count" ]; then
  stride=$((${#catalogs[@]} / count))
fi
tried=0 checked=0 failed=0
for ((i = 0; i < ${#catalogs[@]}; i += stride)); do
  [ "$count" -gt 0 ] && [ "$tried" -ge "$count" ] && break
  mo=${catalogs[$i]}
  tried=$((tried + 1))
  po="$work/t.po"
  msgunfmt "$mo" -o "$po" 2>/dev/null || continue
  # The reference build fixes the tag, so a catalog without Language:
  # still counts.
  if ! "$kivlang" build "$po" -o "$work/ref.kivLang" --tag xx 2>"$work/err"; then
    # Only what this tool cannot read at all is passed over here, and
    # named; a build failure of a readable catalog is another test's.
    echo "not readable by build: $mo: $(cat "$work/err")"
    continue
  fi
  if ! "$kivlang" pseudo "$po" -o "$work/p.kivLang" 2>"$work/err"; then
    echo "FAIL pseudo $mo: $(cat "$work/err")"
    failed=$((failed + 1))
    continue
  fi
  if ! "$kivlang" check "$work/p.kivLang" --against "$work/ref.kivLang" >"$work/out"; then
    echo "FAIL check of the pseudo file of $mo:"
    grep -v ': ok, \| translated (' "$work/out" | head -n 5
    failed=$((failed + 1))
    continue
  fi
  checked=$((checked + 1))
done
echo "pseudo: $checked of $tried catalogs pseudo-localised and checked clean"

# status over the languages of one domain.
domain=coreutils
mkdir -p "$work/lang"
expected=()
for mo in /usr/share/locale/*/LC_MESSAGES/$domain.mo; do
  [ -f "$mo" ] || continue
  lang=$(basename "$(dirname "$(dirname "$mo")")")
  tag=$(printf '%s' "$lang" | tr 'A-Z_' 'a-z-' | sed 's/@.*//')
  po="$work/$lang.po"
  msgunfmt "$mo" -o "$po" 2>/dev/null || continue
  "$kivlang" build "$po" -o "$work/lang/${domain}_$lang.kivLang" --tag "$tag" 2>/dev/null || continue
  translated=$(LC_ALL=C msgfmt --statistics -o /dev/null "$po" 2>&1 | sed -E 's/^([0-9]+) translated.*/\1/')
  expected+=("$tag $translated")
  [ ${#expected[@]} -ge 12 ] && break
done
if [ ${#expected[@]} -gt 0 ]; then
  msgen "$po" -o "$work/ref.po" 2>/dev/null
  "$kivlang" status "$work/lang" --against "$work/ref.po" --format json >"$work/status.json"
  python3 - "$work/status.json" "${expected[@]}" <<'PY'
import json, sys
rows = json.load(open(sys.argv[1]))
want = sorted((e.split()[0], int(e.split()[1])) for e in sys.argv[2:])
got = sorted((r["tag"], r["translated"]) for r in rows)
if got != want:
    print("FAIL status: expected", want, "got", got)
    sys.exit(1)
print(f"status: {len(rows)} languages of the catalog, translated counts as msgfmt --statistics")
PY
fi
[ "$failed" -eq 0 ]
