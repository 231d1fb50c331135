#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# bilingual_proof.sh KIVLANG WORKDIR [COUNT]
#
# kivlang's XLIFF and TS readers and writers against independent
# converters (translate-toolkit's po2xliff and xliff2po, Qt's lconvert and
# lrelease) on gettext catalogs installed on this machine, which nobody
# here wrote. COUNT catalogs (default 60; 0 = every one) are chosen by
# bilingual_proof.py across the plural-form counts the machine's languages
# have. For each, msgunfmt gives the PO and `kivlang build` of it is the
# reference REF; then
#   1. PO -> po2xliff -> kivlang build holds REF's messages (po2xliff
#      writes no gettext context: those messages are compared under their
#      bare msgid; it leaves out messages with control characters);
#   2. PO -> lconvert -target-language L -> TS -> kivlang build holds REF's
#      messages, every context included (lconvert drops U+FEFF from texts:
#      REF's are compared without it);
#   3. REF -> dump --format xliff -> xliff2po -> msgfmt gives back every
#      translation of the catalog (xliff2po reads no context: bare msgids);
#   4. REF -> dump --format xliff -> lconvert -> PO -> msgfmt gives back
#      every translation, contexts included;
#   5. REF -> dump --format ts -> lrelease accepts it, and lconvert -> PO ->
#      msgfmt gives back every translation (lconvert writes Qt's own plural
#      rule for the language in 4 and 5, and removes the forms past the
#      count Qt knows for it, saying so: such plural messages are counted
#      apart);
#   6. REF -> dump --format xliff2 -> kivlang build is REF again, byte for
#      byte, and so are the builds of the files of 3 and 5.
# TS holds the PO header field by field, so a header that is not a list of
# fields (msgcat's merged headers, a field twice) makes 6 differ in the
# header alone, and so does a charset other than UTF-8 (made UTF-8):
# counted apart. xliff2po's dropped contexts can make duplicates msgfmt
# refuses, and lconvert sometimes leaves a rule out of a TS file: apart. XLIFF 1.2 has no element for a control character (XLIFF 2.0 and TS
# have): dump --format xliff refuses a catalog holding one, counted apart.
# A step where lconvert's plural forms are Qt's rather than the catalog's
# is counted apart and named, never passed silently. At least COUNT
# catalogs must be tried (fewer only when the machine has fewer). Exits 1 when any step fails;
# exits 0 with a note when a converter or the catalogs are missing.
# The whole machine:
#   bash tests/tools/formats/bilingual_proof.sh build/release/tools/kivlang \
#     /tmp/bilingual-proof 0
set -uo pipefail
kivlang=$1
work=$2
count=${3:-60}
here=$(cd "$(dirname "$0")" && pwd)
helper="$here/bilingual_proof.py"

for tool in msgunfmt msgfmt po2xliff xliff2po lconvert lrelease python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: no $tool (translate-toolkit, qttools5-dev-tools, gettext)"
    exit 0
  fi
done
# Twice as many as wanted: a catalog of no messages, or one msgunfmt
# cannot read, is passed over and the next one tried.
mapfile -t catalogs < <(python3 "$helper" select $((count * 2)))
if [ ${#catalogs[@]} -eq 0 ]; then
  echo "skipped: no gettext catalogs on this machine"
  exit 0
fi
rm -rf "$work"
mkdir -p "$work"

failures=0 tried=0 formsApart=0
fail() {
  echo "FAIL $1: $2"
  failures=$((failures + 1))
}
# A step a converter or a format cannot take as it is: named, counted.
apart() {
  echo "apart $1: $2"
  formsApart=$((formsApart + 1))
}

for mo in "${catalogs[@]}"; do
  [ "$count" -gt 0 ] && [ "$tried" -ge "$count" ] && break
  lang=$(echo "$mo" | cut -d/ -f5)
  name="$lang/$(basename "$mo" .mo)"
  d="$work/$(echo "$name" | tr '/@' '__')"
  mkdir -p "$d"
  msgunfmt "$mo" -o "$d/orig.po" 2>/dev/null || continue
  # A catalog of no messages gives no file.
  [ -s "$d/orig.po" ] || continue
  # The tag is fixed so that a catalog without Language: counts too.
  if ! "$kivlang" build -q "$d/orig.po" --tag "$lang" -o "$d/ref.kivLang" \
       2>"$d/err"; then
    echo "not readable by build: $name: $(head -c 300 "$d/err")"
    continue
  fi
  tried=$((tried + 1))
  "$kivlang" dump "$d/ref.kivLang" >"$d/ref.json"
  hasContexts=no
  grep -q '^msgctxt' "$d/orig.po" && hasContexts=yes

  # 1. po2xliff.
  if po2xliff "$d/orig.po" "$d/tt.xlf" >/dev/null 2>&1; then
    if "$kivlang" build -q "$d/tt.xlf" --tag "$lang" -o "$d/tt.kivLang" \
         2>"$d/err"; then
      "$kivlang" dump "$d/tt.kivLang" >"$d/tt.json"
      python3 "$helper" same "$d/ref.json" "$d/tt.json" --contexts-dropped \
        --controls-dropped >"$d/r" || fail "$name po2xliff" "$(cat "$d/r")"
    elif [ $hasContexts = yes ] && grep -q "a second message" "$d/err"; then
      # po2xliff made two units of one msgid out of two contexts.
      echo "note $name: po2xliff merges contexts into duplicate units"
    else
      fail "$name po2xliff" "build: $(head -c 300 "$d/err")"
    fi
  else
    fail "$name po2xliff" "po2xliff refused the PO"
  fi

  # 2. lconvert to TS.
  if lconvert -target-language "$lang" -i "$d/orig.po" -o "$d/lc.ts" \
       >"$d/lc.log" 2>&1; then
    if "$kivlang" build -q "$d/lc.ts" --tag "$lang" -o "$d/lc.kivLang" \
         2>"$d/err"; then
      "$kivlang" dump "$d/lc.kivLang" >"$d/lc.json"
      if ! python3 "$helper" same "$d/ref.json" "$d/lc.json" --bom-dropped \
           >"$d/r"; then
        if grep -q "Removed plural forms" "$d/lc.log"; then
          apart "$name lconvert to TS" "Qt knows fewer forms for $lang"
        elif ! grep -q "extra-po-header-plural_forms" "$d/lc.ts" &&
             grep -q '"pluralForms"' "$d/ref.json"; then
          apart "$name lconvert to TS" "lconvert left the plural rule out"
        else
          fail "$name lconvert to TS" "$(cat "$d/r")"
        fi
      fi
    else
      fail "$name lconvert to TS" "build: $(head -c 300 "$d/err")"
    fi
  else
    # lconvert refuses some catalogs msgfmt takes (a Content-Transfer-
    # Encoding of "8-bit"): nothing of kivlang's to prove there.
    echo "note $name: lconvert refuses the catalog: $(head -c 200 "$d/lc.log")"
  fi

  # 3. and 4. XLIFF 1.2 out. XLIFF 1.2 has no element for a control
  # character: the dump must refuse such a catalog, with that reason.
  xliffOut=yes
  if ! "$kivlang" dump "$d/ref.kivLang" --format xliff >"$d/out.xlf" \
       2>"$d/err"; then
    xliffOut=no
    if grep -q "control character" "$d/err"; then
      apart "$name dump xliff" "refused: $(head -c 200 "$d/err")"
    else
      fail "$name dump xliff" "$(head -c 300 "$d/err")"
    fi
  fi
  if [ $xliffOut = no ]; then
    :
  elif xliff2po "$d/out.xlf" "$d/tt-back.po" >/dev/null 2>&1 &&
     msgfmt -o "$d/tt-back.mo" "$d/tt-back.po" 2>"$d/err"; then
    python3 "$helper" back "$mo" "$d/tt-back.mo" --contexts-dropped \
      >"$d/r" || fail "$name xliff2po" "$(cat "$d/r")"
  elif [ $hasContexts = yes ] && grep -q "duplicate message definition" "$d/err"; then
    # xliff2po drops the contexts, and msgfmt refuses the duplicates.
    apart "$name xliff2po" "msgfmt refuses the messages xliff2po made one"
  else
    fail "$name xliff2po" "xliff2po or msgfmt refused: $(head -c 300 "$d/err")"
  fi
  if [ $xliffOut = no ]; then
    :
  elif lconvert -i "$d/out.xlf" -o "$d/lcx-back.po" >"$d/lc.log" 2>&1 &&
     msgfmt -o "$d/lcx-back.mo" "$d/lcx-back.po" 2>"$d/err"; then
    python3 "$helper" back "$mo" "$d/lcx-back.mo" --rule-replaced >"$d/r"
    case $? in
      0) ;;
      3) apart "$name lconvert from XLIFF" "$(cat "$d/r")" ;;
      *)
        if grep -q "Removed plural forms" "$d/lc.log"; then
          apart "$name lconvert from XLIFF" "lconvert removed forms: $(cat "$d/r")"
        else
          fail "$name lconvert from XLIFF" "$(cat "$d/r")"
        fi
        ;;
    esac
  else
    fail "$name lconvert from XLIFF" "refused: $(head -c 300 "$d/err" "$d/lc.log")"
  fi

  # 5. TS out.
  "$kivlang" dump "$d/ref.kivLang" --format ts >"$d/out.ts" ||
    fail "$name dump ts" "dump failed"
  lrelease "$d/out.ts" -qm "$d/out.qm" >"$d/lr.log" 2>&1 ||
    fail "$name lrelease" "$(head -c 300 "$d/lr.log")"
  if lconvert -i "$d/out.ts" -o "$d/lc-back.po" >"$d/lc.log" 2>&1 &&
     msgfmt -o "$d/lc-back.mo" "$d/lc-back.po" 2>"$d/err"; then
    python3 "$helper" back "$mo" "$d/lc-back.mo" --rule-replaced >"$d/r"
    case $? in
      0) ;;
      3) apart "$name lconvert from TS" "$(cat "$d/r")" ;;
      *)
        if grep -q "Removed plural forms" "$d/lc.log"; then
          apart "$name lconvert from TS" "lconvert removed forms: $(cat "$d/r")"
        else
          fail "$name lconvert from TS" "$(cat "$d/r")"
        fi
        ;;
    esac
  else
    fail "$name lconvert from TS" "refused: $(head -c 300 "$d/err" "$d/lc.log")"
  fi

  # 6. Each dump built again is the reference itself.
  "$kivlang" dump "$d/ref.kivLang" --format xliff2 >"$d/out2.xlf" ||
    fail "$name dump xliff2" "dump failed"
  outs="out2.xlf out.ts"
  [ $xliffOut = yes ] && outs="out.xlf $outs"
  for f in $outs; do
    if ! "$kivlang" build -q "$d/$f" --tag "$lang" -o "$d/again.kivLang" \
           2>"$d/err"; then
      fail "$name $f built again" "$(head -c 200 "$d/err")"
    elif ! cmp -s "$d/again.kivLang" "$d/ref.kivLang"; then
      # TS holds the PO header field by field, the first value of each: a
      # header with a field twice or a line that is no field (msgcat's
      # merged ones) cannot come back whole. Every format makes a charset
      # other than UTF-8 UTF-8, as the text is. Only the header may differ.
      "$kivlang" dump "$d/again.kivLang" >"$d/again.json"
      if python3 "$helper" same "$d/ref.json" "$d/again.json" >"$d/r" &&
         { [ $f = out.ts ] || ! grep -qi 'charset=UTF-8' "$d/orig.po"; }; then
        apart "$name $f built again" "the PO header alone differs"
      else
        fail "$name $f built again" "not the same file $(cat "$d/r")"
      fi
    fi
  done
done

echo "bilingual proof: $tried catalogs, $failures failures," \
  "$formsApart steps apart (named above)"
[ "$tried" -gt 0 ] || { echo "no catalog could be tried"; exit 1; }
if [ "$count" -gt 0 ] && [ "$tried" -lt "$count" ] &&
   [ ${#catalogs[@]} -ge $((count * 2)) ]; then
  echo "only $tried of $count catalogs could be tried"
  exit 1
fi
[ "$failures" -eq 0 ]
