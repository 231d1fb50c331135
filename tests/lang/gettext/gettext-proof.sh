#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The fallback chain and the UTF-8 calls against gettext, on the catalogs
# installed on this machine.
#
#   gettext-proof.sh PROOF KIVLANG [--jobs J] [--domains D1,D2,...] [ROOT]
#
# PROOF is the built gettext_proof, KIVLANG the built tool, ROOT (default
# /usr/share/locale) the catalogs' root. For each domain with a German
# catalog (ROOT/de/LC_MESSAGES/DOMAIN.mo; all of them, or the listed ones):
#   the installed language whose catalog holds the fewest messages (not a
#   German or English one, and fewer than German's) is made current with
#   German as its fallback, and every message of either catalog must answer
#   what dgettext and dngettext answer with LANGUAGE=X:de;
#   German alone must answer what gettext answers with LANGUAGE=de.
# Both catalogs go through msgunfmt and `kivlang build`; a candidate that
# is not in UTF-8, or that msgunfmt or msgfmt refuses, gives way to the
# next fewest. A domain without a usable pair, or whose catalogs the tool
# refuses, is skipped with its reason. Prints the differences and one summary line;
# exits 1 when any domain differs or none was compared.
set -euo pipefail

usage() {
  echo "usage: $0 PROOF KIVLANG [--jobs J] [--domains LIST] [ROOT]" >&2
  exit 2
}

# The number of messages of a .mo file (its header's third word), or 0.
mo_count() {
  local magic
  magic=$(od -An -tx4 -N4 "$1" | tr -d ' ')
  if [ "$magic" != 950412de ]; then echo 0; return; fi
  od -An -tu4 -j8 -N4 "$1" | tr -d ' '
}

# The charset a PO file's header names.
po_charset() {
  sed -n 's/^"Content-Type:.*charset=\([^\\" ]*\).*/\1/p' "$1" | head -n 1
}

# Writes the PO form of a .mo file; false when msgunfmt or msgfmt refuses
# it or it is not in UTF-8.
usable_po() {
  local mo=$1 po=$2 log=$3
  msgunfmt -o "$po" "$mo" 2>"$log" || return 1
  case $(po_charset "$po" | tr '[:lower:]' '[:upper:]') in
    UTF-8 | ASCII | US-ASCII | "") ;;
    *) return 1 ;;
  esac
  msgfmt -o /dev/null "$po" 2>"$log"
}

# One domain: prints "PASS domain ...", "SKIP domain: reason" or the
# differences and "FAIL domain".
one_domain() {
  local proof=$1 kivlang=$2 root=$3 domain=$4
  local de_mo="$root/de/LC_MESSAGES/$domain.mo"
  local de_count mo loc count work
  de_count=$(mo_count "$de_mo")
  work=$(mktemp -d "${TMPDIR:-/tmp}/kiv-gettext-proof-XXXXXX")
  trap 'rm -rf "$work"' RETURN
  # The candidates, fewest messages first.
  for mo in "$root"/*/LC_MESSAGES/"$domain.mo"; do
    loc=${mo#"$root"/}
    loc=${loc%%/*}
    case $loc in de | de_* | de@* | en | en_* | en@*) continue ;; esac
    count=$(mo_count "$mo")
    if [ "$count" -gt 1 ] && [ "$count" -lt "$de_count" ]; then
      echo "$count $loc"
    fi
  done | sort -n >"$work/candidates"
  mkdir -p "$work/locale/xx/LC_MESSAGES" "$work/locale/de/LC_MESSAGES" \
    "$work/chain" "$work/alone"
  local de_po="$work/de.po"
  if ! usable_po "$de_mo" "$de_po" "$work/log"; then
    echo "SKIP $domain: the German catalog is not in UTF-8 or does not convert"
    return 0
  fi
  # The first candidate whose catalog is in UTF-8 and converts.
  local best="" best_count=0 x_po=""
  while read -r count loc; do
    if usable_po "$root/$loc/LC_MESSAGES/$domain.mo" "$work/$loc.po" \
      "$work/log"; then
      best=$loc
      best_count=$count
      x_po="$work/$loc.po"
      break
    fi
  done <"$work/candidates"
  if [ -z "$best" ]; then
    echo "SKIP $domain: no other language in UTF-8 with fewer messages"
    return 0
  fi
  cp "$root/$best/LC_MESSAGES/$domain.mo" "$work/locale/xx/LC_MESSAGES/"
  cp "$de_mo" "$work/locale/de/LC_MESSAGES/"
  if ! "$kivlang" build -q "$x_po" -o "$work/chain/a.kivLang" 2>"$work/log" ||
    ! "$kivlang" build -q "$de_po" -o "$work/chain/b.kivLang" 2>>"$work/log"; then
    echo "SKIP $domain: kivlang build refuses a catalog: $(head -n 1 "$work/log")"
    return 0
  fi
  cp "$work/chain/b.kivLang" "$work/alone/b.kivLang"
  local failed=0
  "$proof" "$domain" "$work/locale" "$work/chain" "xx:de" "$x_po" "$de_po" \
    >"$work/out" 2>&1 || failed=1
  "$proof" "$domain" "$work/locale" "$work/alone" "de" "$de_po" \
    >>"$work/out" 2>&1 || failed=1
  if [ "$failed" = 1 ]; then
    sed "s|^|$domain ($best:de): |" "$work/out"
    echo "FAIL $domain"
  else
    echo "PASS $domain ($best, $best_count of German's $de_count messages):" \
      "$(tr '\n' ' ' <"$work/out")"
  fi
}

if [ "${1:-}" = --one ]; then
  shift
  one_domain "$@"
  exit 0
fi

[ $# -ge 2 ] || usage
proof=$1
kivlang=$2
shift 2
jobs=${KIV_JOBS:-4}
domains=
root=/usr/share/locale
while [ $# -gt 0 ]; do
  case $1 in
    --jobs) [ $# -ge 2 ] || usage; jobs=$2; shift ;;
    --domains) [ $# -ge 2 ] || usage; domains=$2; shift ;;
    -*) usage ;;
    *) root=$1 ;;
  esac
  shift
done

list=$(mktemp)
results=$(mktemp)
trap 'rm -f "$list" "$results"' EXIT
if [ -n "$domains" ]; then
  tr ',' '\n' <<<"$domains" >"$list"
else
  for mo in "$root"/de/LC_MESSAGES/*.mo; do
    [ -f "$mo" ] && basename "$mo" .mo
  done | LC_ALL=C sort >"$list"
fi
if [ ! -s "$list" ]; then
  echo "gettext-proof: no German catalog under $root" >&2
  exit 1
fi
xargs -n 1 -P "$jobs" bash "$0" --one "$proof" "$kivlang" "$root" \
  <"$list" >"$results"
grep -v '^PASS ' "$results" | grep -v '^SKIP ' || true
skips=$(grep -c '^SKIP ' "$results" || true)
passes=$(grep -c '^PASS ' "$results" || true)
fails=$(grep -c '^FAIL ' "$results" || true)
if [ -n "${KIV_PROOF_VERBOSE:-}" ]; then grep -E '^(PASS|SKIP) ' "$results"; fi
echo "gettext-proof: $passes domains passed, $fails failed, $skips skipped"
[ "$fails" -eq 0 ] && [ "$passes" -gt 0 ]
