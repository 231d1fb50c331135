#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# demo.sh: builds kiv_lang and the kivlang tool (release preset) on a
# Debian machine, as root, and shows the example languages of "Kiv Notes":
# the catalog as the library lists it, a few strings in two languages, a C
# program with fallback languages, the best language for the user's locale
# (LC_ALL, LC_MESSAGES, LANG) and the manual the library picks for it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh cmake ninja-build g++ libgtest-dev libgmock-dev \
  googletest libcli11-dev libgettextpo-dev gettext nlohmann-json3-dev \
  libutfcpp-dev

log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "Building the release preset (cmake --preset release && cmake --build --preset release) ..."
if ! { cmake --preset release && cmake --build --preset release; } >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "demo: the build failed" >&2
  exit 1
fi

kivlang=build/release/tools/kivlang
langs=build/release/examples/lang
manuals=examples/manuals
# Prints the command, quoted so that it can be pasted back, then runs it.
show() {
  echo
  printf '$ kivlang'
  printf ' %q' "$@"
  echo
  "$kivlang" "$@"
}

show list "$langs"
# A string id with a gettext context is the context, U+0004 and the msgid.
show get "$langs" de-ch "File" "Font size" $'menu\x04Close' "Welcome to Kiv Notes" || true
show get "$langs" ja "File" "Font size" $'menu\x04Close' "Welcome to Kiv Notes" || true
# One plural message at several counts: French (n > 1) and Arabic (six forms).
for lang in fr ar; do
  for n in 0 1 2 5; do
    show get "$langs" "$lang" --count "$n" "%d file" || true
  done
done
# The pseudo-languages, made from the English texts: accented, longer and
# bracketed (en-xa), and right to left (ar-xb). A directory of their own
# keeps them from users who ask for "en" or "ar".
pseudo=build/release/examples/pseudo
show get "$pseudo" en-xa "File" "Welcome to Kiv Notes" "Hello, {name}!" || true
show get "$pseudo" ar-xb "File" "Hello, {name}!" || true

# A C program over the UTF-8 calls (examples/c_host/kivnotes_c.c), with
# French current and German after it: "Print..." is not in the French file,
# so German answers it, as gettext does with LANGUAGE=fr:de.
for args in "fr:de 1" "fr 1" "ja:de 3"; do
  echo
  echo "\$ build/release/examples/kivnotes_c $langs $args"
  # shellcheck disable=SC2086
  build/release/examples/kivnotes_c "$langs" $args
done

# Messages with arguments (examples/messages/kivnotes_messages.cc): German
# and Japanese put the folder first, and German words the sentence by the
# user's gender through a select.
for tag in en-us de ja; do
  echo
  echo "\$ build/release/examples/kivnotes_messages $langs $tag"
  build/release/examples/kivnotes_messages "$langs" "$tag"
done

# The user's locale as a language tag, the way gettext reads it: de_CH.UTF-8
# gives de-ch; C, POSIX or nothing gives en-us.
locale=${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}
locale=${locale%%[.@]*}
case "$locale" in
  ""|C|POSIX) tag=en-us ;;
  *) tag=$(printf '%s' "$locale" | tr '_' '-' | tr 'A-Z' 'a-z') ;;
esac
echo
echo "Your locale gives the tag \"$tag\"."
if ! show get "$langs" "$tag" "Welcome to Kiv Notes" "About Kiv Notes"; then
  echo "(no language for \"$tag\": the host falls back to en-us)"
  tag=en-us
fi
show find-file "$manuals" manual_ .txt --catalog "$langs" --lang "$tag"
# French lacks a few of the newer messages (the fallback list above answers
# them): check names each and exits 1 for them.
show check "$langs/kivnotes_fr.kivLang" --against "$langs/kivnotes_en-us.kivLang" || true
# Where every language stands (also --format json, or html for a page).
show status "$langs" --against examples/strings/en-us.json
