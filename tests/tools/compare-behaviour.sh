#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Records what a kivlang binary does over a fixed set of runs, so that two
# binaries (before and after a change that should change nothing) can be
# compared byte for byte:
#
#   compare-behaviour.sh record KIVLANG OUT_DIR [CATALOGS]
#   compare-behaviour.sh compare OLD_KIVLANG NEW_KIVLANG WORK_DIR [CATALOGS]
#
# `record` runs every command (each --help, usage errors, every output
# format, standard input and output, damaged and missing inputs) over the
# example sources and over CATALOGS (default 24) of the machine's gettext
# catalogs (/usr/share/locale/*/LC_MESSAGES/*.mo, turned into PO by
# msgunfmt, a fixed sample), each run in a directory of its own. For each
# run OUT_DIR/runs/NAME holds stdout, stderr, the exit status and every
# file the run wrote. `compare` records both binaries and prints the
# differences; it exits 1 when there are any.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"

die() {
  echo "compare-behaviour: $*" >&2
  exit 2
}

# The sample of installed catalogs: every k-th of the sorted list, so that
# the same machine always gives the same sample.
catalog_sample() {
  local count=$1
  local all
  mapfile -t all < <(ls /usr/share/locale/*/LC_MESSAGES/*.mo 2>/dev/null | LC_ALL=C sort)
  local n=${#all[@]}
  ((n > 0 && count > 0)) || return 0
  local step=$((n / count))
  ((step >= 1)) || step=1
  local i
  for ((i = 0; i < n && i / step < count; i += step)); do
    echo "${all[$i]}"
  done
}

# Copies the example sources and the sampled catalogs (as PO) into $1.
make_inputs() {
  local in=$1 count=$2
  mkdir -p "$in/strings" "$in/manuals" "$in/catalogs" "$in/bad"
  cp "$root"/examples/strings/* "$in/strings/"
  cp "$root"/examples/manuals/* "$in/manuals/"
  cp "$root"/examples/workflow/*.po "$in/bad/" 2>/dev/null || true
  local mo lang domain
  while IFS= read -r mo; do
    lang=$(basename "$(dirname "$(dirname "$mo")")")
    domain=$(basename "$mo" .mo)
    msgunfmt "$mo" -o "$in/catalogs/${domain}_${lang}.po" 2>/dev/null ||
      rm -f "$in/catalogs/${domain}_${lang}.po"
  done < <(catalog_sample "$count")
  # Hostile and odd inputs.
  printf 'msgid "a"\nmsgstr "b"\nmsgid "a"\nmsgstr "c"\n' >"$in/bad/duplicate.po"
  printf 'msgid "unterminated\n' >"$in/bad/broken.po"
  printf '{"strings": {"a": 1}}' >"$in/bad/wrong.json"
  printf '{not json' >"$in/bad/broken.json"
  printf 'URESFILE' >"$in/bad/short.kivLang"
  : >"$in/bad/empty.kivLang"
  cp "$in/strings/de.po" "$in/bad/UPPER.PO"
  cp "$in/strings/en-us.json" "$in/bad/UPPER.JSON"
  echo "plain text" >"$in/bad/notes.txt"
}

# One run: run NAME [STDIN_FILE] -- ARGS...; the run's directory holds the
# link "in" to the inputs and is where it writes.
run() {
  local name=$1
  shift
  local input=/dev/null
  if [[ $1 != -- ]]; then
    input=$1
    shift
  fi
  shift
  local dir="$runs/$name"
  mkdir -p "$dir/files"
  ln -s "$in" "$dir/files/in"
  local status=0
  (cd "$dir/files" && env -i PATH=/usr/bin:/bin HOME="$dir/files" \
    LANG= LC_ALL= LC_MESSAGES= "${run_env[@]}" \
    "$kivlang" "$@" <"$input" >"$dir/stdout" 2>"$dir/stderr") || status=$?
  echo "$status" >"$dir/status"
  rm "$dir/files/in"
}

record() {
  kivlang=$(readlink -f "$1")
  local out=$2 count=${3:-24}
  [[ -x $kivlang ]] || die "no program at $1"
  rm -rf "$out"
  mkdir -p "$out"
  out=$(readlink -f "$out")
  in="$out/in"
  runs="$out/runs"
  run_env=()
  make_inputs "$in" "$count"

  local commands=(build dump list get find-file check pseudo status)
  run no-arguments --
  run help -- --help
  run version -- --version
  run unknown-command -- frobnicate
  local c
  for c in "${commands[@]}"; do
    run "help-$c" -- "$c" --help
    run "bare-$c" -- "$c"
    run "unknown-option-$c" -- "$c" --no-such-option
  done

  # The example languages, built as the examples build them.
  mkdir -p "$in/lang"
  local common=(--app kivnotes)
  for s in en-us ja ar; do
    run "build-$s" -- build "in/strings/$s.json" -o "in/lang/kivnotes_$s.kivLang" "${common[@]}"
  done
  run build-de -- build in/strings/de.po -o in/lang/kivnotes_de.kivLang \
    "${common[@]}" --native Deutsch --comment "Kiv Notes"
  run build-de-ch -- build in/strings/de-ch.po --base in/strings/de.po \
    -o in/lang/kivnotes_de-ch.kivLang "${common[@]}" --native Deutsch \
    --native-sub Schweiz --comment "Kiv Notes, built on de"
  run build-fr -- build in/strings/fr.po -o in/lang/kivnotes_fr.kivLang \
    "${common[@]}" --native Français --comment "Kiv Notes"

  run build-stdout -- build in/strings/fr.po -o -
  run build-stdin in/strings/de.po -- build - -o out.kivLang --tag de
  run build-merge -- build in/strings/de.po in/strings/fr.po -o out.kivLang
  run build-statistics -- build in/strings/de.po -o out.kivLang --statistics
  run build-quiet -- build in/strings/de-ch.po -o out.kivLang -q
  run build-tag -- build in/strings/de.po -o out.kivLang --tag de-at --app x
  run build-json-po-base -- build in/strings/ja.json --base in/strings/en-us.json -o out.kivLang
  run build-upper-po -- build in/bad/UPPER.PO -o out.kivLang
  run build-upper-json -- build in/bad/UPPER.JSON -o out.kivLang
  run build-txt -- build in/bad/notes.txt -o out.kivLang
  run build-missing -- build in/strings/none.po -o out.kivLang
  run build-duplicate -- build in/bad/duplicate.po -o out.kivLang
  run build-broken-po -- build in/bad/broken.po -o out.kivLang
  run build-wrong-json -- build in/bad/wrong.json -o out.kivLang
  run build-broken-json -- build in/bad/broken.json -o out.kivLang
  run build-empty-target -- build in/strings/de.po -o ""
  run build-directory-target -- build in/strings/de.po -o .
  run build-no-output -- build in/strings/de.po
  local po
  for po in "$in"/bad/*.po "$in"/strings/*.po; do
    run "build-as-is-$(basename "$po")" -- build "in/${po#"$in"/}" -o out.kivLang
  done

  local f name
  for f in "$in"/lang/*.kivLang; do
    name=$(basename "$f" .kivLang)
    run "dump-$name" -- dump "in/lang/$name.kivLang"
    run "dump-po-$name" -- dump "in/lang/$name.kivLang" --format po
    run "check-$name" -- check "in/lang/$name.kivLang"
    run "check-against-$name" -- check "in/lang/$name.kivLang" --against in/lang/kivnotes_en-us.kivLang
    run "pseudo-$name" -- pseudo "in/lang/$name.kivLang" -o out.kivLang
  done
  # The translators' formats: each language dumped as XLIFF 1.2, XLIFF 2.0
  # and TS, then read back by every command that takes a source.
  mkdir -p "$in/bilingual"
  local fmt ext
  for f in "$in"/lang/*.kivLang; do
    name=$(basename "$f" .kivLang)
    for fmt in xliff xliff2 ts; do
      run "dump-$fmt-$name" -- dump "in/lang/$name.kivLang" --format "$fmt"
      ext=$([[ $fmt == ts ]] && echo ts || echo xlf)
      [[ $fmt == xliff2 ]] && ext=xliff
      cp "$runs/dump-$fmt-$name/stdout" "$in/bilingual/$name.$fmt.$ext"
    done
  done
  cp "$in/bilingual/kivnotes_de.ts.ts" "$in/bilingual/UPPER.TS"
  for f in "$in"/bilingual/*; do
    name=$(basename "$f")
    run "bil-build-$name" -- build "in/bilingual/$name" -o out.kivLang
    run "bil-check-$name" -- check "in/bilingual/$name"
    run "bil-pseudo-$name" -- pseudo "in/bilingual/$name" -o out.kivLang
  done
  run bil-status -- status in/lang --against in/bilingual/kivnotes_en-us.xliff.xlf
  run bil-build-stdin in/bilingual/kivnotes_fr.ts.ts -- build - -o out.kivLang
  run dump-stdin in/lang/kivnotes_de.kivLang -- dump -
  run dump-bad-format -- dump in/lang/kivnotes_de.kivLang --format xml
  run dump-short -- dump in/bad/short.kivLang
  run dump-empty -- dump in/bad/empty.kivLang
  run dump-missing -- dump in/lang/none.kivLang

  run list -- list in/lang
  run list-json -- list in/lang --json
  run list-prefix -- list in/lang --prefix kivnotes_ --app kivnotes
  run list-other-app -- list in/lang --app other
  run list-missing -- list in/nowhere
  run get -- get in/lang de-ch File Edit Quit "Hello, {name}!" nothing
  run get-count -- get in/lang fr --count 5 "%d file"
  run get-count-zero -- get in/lang ar --count 0 "%d file"
  run get-bad-count -- get in/lang de --count -1 "%d file"
  run get-unknown-tag -- get in/lang xx-yy File
  run find-file -- find-file in/manuals manual_ .txt --lang de-ch
  run find-file-fallback -- find-file in/manuals manual_ .txt --lang pt --fallback fr
  run find-file-catalog -- find-file in/manuals manual_ .txt --catalog in/lang --prefix kivnotes_ --lang de-at
  run find-file-none -- find-file in/manuals manual_ .pdf --lang de
  run_env=(LANG=fr_FR.UTF-8)
  run find-file-locale -- find-file in/manuals manual_ .txt
  run_env=()

  for f in "$in"/strings/*.po "$in"/bad/*; do
    run "check-src-$(basename "$f")" -- check "in/${f#"$in"/}"
  done
  run check-po-against -- check in/strings/de.po --against in/strings/fr.po
  run check-strict -- check in/strings/de-ch.po --strict
  run check-quiet -- check in/lang/kivnotes_de-ch.kivLang -q
  run check-many -- check in/lang/kivnotes_de.kivLang in/strings/fr.po in/bad/short.kivLang
  run check-stdin in/lang/kivnotes_fr.kivLang -- check -

  for f in "$in"/strings/* "$in"/bad/UPPER.PO "$in"/bad/UPPER.JSON "$in"/bad/notes.txt; do
    run "pseudo-src-$(basename "$f")" -- pseudo "in/${f#"$in"/}" -o out.kivLang
  done
  run pseudo-rtl -- pseudo in/strings/en-us.json -o out.kivLang --rtl
  run pseudo-options -- pseudo in/strings/de.po -o out.kivLang --tag en-xb --app a --comment c --native n

  local fmt
  for fmt in text json html; do
    run "status-$fmt" -- status in/lang --against in/strings/en-us.json --format "$fmt"
  done
  run status-po -- status in/lang --against in/strings/de.po
  run status-lang -- status in/lang --against in/lang/kivnotes_en-us.kivLang
  run status-bad-format -- status in/lang --against in/strings/en-us.json --format xml

  # The machine's catalogs: each built, checked, dumped, pseudo'd.
  mkdir -p "$in/built"
  for po in "$in"/catalogs/*.po; do
    [[ -e $po ]] || continue
    name=$(basename "$po" .po)
    run "cat-build-$name" -- build "in/catalogs/$name.po" -o "in/built/$name.kivLang" --statistics
    run "cat-check-po-$name" -- check "in/catalogs/$name.po"
    if [[ -e $in/built/$name.kivLang ]]; then
      run "cat-check-$name" -- check "in/built/$name.kivLang"
      run "cat-dump-$name" -- dump "in/built/$name.kivLang"
      run "cat-dump-po-$name" -- dump "in/built/$name.kivLang" --format po
      run "cat-pseudo-$name" -- pseudo "in/catalogs/$name.po" -o out.kivLang
    fi
  done
  run cat-list -- list in/built
  local first
  first=$(ls "$in"/catalogs/*.po 2>/dev/null | head -1)
  if [[ -n $first ]]; then
    run cat-status -- status in/built --against "in/catalogs/$(basename "$first")" --format json
  fi
  echo "compare-behaviour: $(ls "$runs" | wc -l) runs recorded in $out"
}

compare() {
  local old=$1 new=$2 work=$3 count=${4:-24}
  mkdir -p "$work"
  (record "$old" "$work/old" "$count")
  (record "$new" "$work/new" "$count")
  # The recordings name their own directories nowhere (every path given is
  # relative), so the trees compare as they are.
  if diff -r "$work/old" "$work/new" >"$work/differences.txt"; then
    echo "compare-behaviour: no difference"
  else
    echo "compare-behaviour: differences (in $work/differences.txt):"
    diff -rq "$work/old" "$work/new" || true
    return 1
  fi
}

case "${1:-}" in
  record)
    shift
    (($# >= 2)) || die "usage: $0 record KIVLANG OUT_DIR [CATALOGS]"
    record "$@"
    ;;
  compare)
    shift
    (($# >= 3)) || die "usage: $0 compare OLD_KIVLANG NEW_KIVLANG WORK_DIR [CATALOGS]"
    compare "$@"
    ;;
  *)
    die "usage: $0 record|compare ..."
    ;;
esac
