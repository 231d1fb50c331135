#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes iso_tables_data.cc: the built-in ISO language and country tables.

The rows, in table order, are those of iso_table_rows.json (beside this
script): each row's key and, where the library's users rely on a name word
for word, that name. A language key is the alpha-3 field, then ":" and the
alpha-2 field where the row has one; a field may hold alternatives joined
by "/", and a key starting with ":" has no alpha-3 field. A country key is
the alpha-2 code (MN stands before MM; ZZ is last). Every row without a
name takes the English name that Debian's iso-codes package gives its code
(ISO 639-2 for the languages, ISO 3166-1 and, for withdrawn codes, ISO
3166-3 for the countries); codes that iso-codes no longer carries take
their name from NAME_OVERRIDES. Where iso-codes gives several names for one
language ("Catalan; Valencian"), the first is used.

The tables hold ISO 8859-1 text. The rows' own names are written as they
stand (three of them hold one Latin-1 letter each); names taken from
iso-codes are folded to plain ASCII, so that those three stay the only
non-ASCII names of the tables.

Usage: generate_iso_tables.py [--iso-codes DIR] [--rows FILE] OUTPUT
(DIR defaults to /usr/share/iso-codes/json, FILE to iso_table_rows.json
beside this script.) Standard library only.
"""

import argparse
import json
import os
import sys
import unicodedata

# Codes that iso-codes no longer carries, with the English name to use.
NAME_OVERRIDES = {
    "language": {
        "max": "Manx",  # the earlier code of Manx (now glv)
    },
    "country": {},
}

# Letters that Unicode decomposition does not reduce to ASCII.
ASCII_FOLDS = {
    "\u00c6": "AE", "\u00e6": "ae", "\u00d8": "O", "\u00f8": "o",
    "\u00df": "ss", "\u0110": "D", "\u0111": "d", "\u0141": "L",
    "\u0142": "l", "\u0152": "OE", "\u0153": "oe", "\u00de": "Th",
    "\u00fe": "th", "\u00d0": "D", "\u00f0": "d", "\u2018": "'",
    "\u2019": "'", "\u201c": '"', "\u201d": '"', "\u2013": "-",
    "\u2014": "-",
}

# The row counts that iso_tables.h declares.
LANGUAGE_COUNT = 404
COUNTRY_COUNT = 245


def to_ascii(name):
    """Folds a name to ASCII: accents dropped, a few letters spelt out."""
    out = []
    for ch in name:
        if ord(ch) < 0x80:
            out.append(ch)
        elif ch in ASCII_FOLDS:
            out.append(ASCII_FOLDS[ch])
        else:
            base = "".join(c for c in unicodedata.normalize("NFKD", ch)
                           if ord(c) < 0x80)
            out.append(base if base else "?")
    return "".join(out)


def first_name(name):
    """The first of the names that iso-codes joins with "; "."""
    return name.split("; ")[0]


def load(directory, name, key):
    with open(os.path.join(directory, name), encoding="utf-8") as f:
        return json.load(f)[key]


def language_names(directory):
    """Maps every 3-letter and 2-letter code of ISO 639-2 to its name."""
    by_code = {}
    for entry in load(directory, "iso_639-2.json", "639-2"):
        for field in ("alpha_3", "bibliographic", "alpha_2"):
            if field in entry:
                by_code.setdefault(entry[field], entry["name"])
    return by_code


def country_names(directory):
    """Maps the 2-letter codes of ISO 3166-1, then withdrawn ones, to names."""
    by_code = {}
    for entry in load(directory, "iso_3166-1.json", "3166-1"):
        by_code.setdefault(entry["alpha_2"], entry["name"])
    # Withdrawn codes: the latest withdrawal of a code wins, since a code can
    # have been withdrawn more than once (CS).
    withdrawn = sorted(load(directory, "iso_3166-3.json", "3166-3"),
                       key=lambda e: e.get("withdrawal_date", ""))
    for entry in reversed(withdrawn):
        by_code.setdefault(entry["alpha_2"], entry["name"])
    return by_code


def table_rows(kind, fixed, known, codes_of, clean):
    """The (key, name) of each row of the `kind` table ("language",
    "country"), from its rows in `fixed` (iso_table_rows.json's list): the
    row's own name, else the name of the first of its codes (codes_of(key))
    that NAME_OVERRIDES[kind] holds, else of the first that iso-codes names
    (`known`), cleaned by `clean`."""
    overrides = NAME_OVERRIDES[kind]
    rows = []
    for index, row in enumerate(fixed):
        key = row["key"]
        name = row.get("name")
        if name is None:
            codes = codes_of(key)
            name = next((table[c] for table in (overrides, known)
                         for c in codes if c in table), None)
            if name is None:
                raise SystemExit("no name for %s row %d (%s)" %
                                 (kind, index, key))
            name = clean(name)
        rows.append((key, name))
    return rows


def language_codes(key):
    """The alpha-3 and the alpha-2 field of a language key."""
    alpha3, _, alpha2 = key.partition(":")
    return alpha3, alpha2


def language_rows(fixed, directory):
    rows = table_rows(
        "language", fixed, language_names(directory),
        lambda key: [c for field in language_codes(key)
                     for c in field.split("/") if c],
        lambda name: to_ascii(first_name(name)))
    return [language_codes(key) + (name,) for key, name in rows]


def country_rows(fixed, directory):
    return table_rows("country", fixed, country_names(directory),
                      lambda code: [code], to_ascii)


def c_string(text):
    """A C string literal of the Latin-1 bytes of text (octal escapes)."""
    out = ['"']
    for byte in text.encode("latin-1"):
        if byte in (0x22, 0x5C):
            out.append("\\" + chr(byte))
        elif 0x20 <= byte < 0x7F:
            out.append(chr(byte))
        else:
            out.append("\\%03o" % byte)
    out.append('"')
    return "".join(out)


def array(declaration, rows, numbered):
    """The lines of one constexpr array: a braced row per line, each row's
    cells already C text, with the row's index as a comment if `numbered`."""
    lines = ["extern constexpr %s[] = {" % declaration]
    for index, cells in enumerate(rows):
        line = "    {%s}," % ", ".join(cells)
        lines.append(line + ("  // %d" % index if numbered else ""))
    return lines + ["};"]


def row_table(row_type, name, count, rows):
    """A table of rows of strings, checked against its row count."""
    return array("%s %s" % (row_type, name),
                 ([c_string(cell) for cell in row] for row in rows), True) + [
        "static_assert(std::size(%s) == %s);" % (name, count)]


def ascii_lower(code):
    """code with A-Z turned into a-z and every other character kept, as the
    library folds codes."""
    return "".join(chr(ord(c) + 32) if "A" <= c <= "Z" else c for c in code)


def code_index(label, rows, field):
    """The sorted index of the codes in `field` of the rows (alternatives
    joined by "/" each on its own), lower-cased, each with the first row that
    holds it."""
    first = {}
    for index, row in enumerate(rows):
        for code in row[field].split("/"):
            if len(code.encode("latin-1")) > 3:
                raise SystemExit("code %r does not fit the index" % code)
            if code:
                first.setdefault(ascii_lower(code), index)
    codes = sorted(first, key=lambda c: c.encode("latin-1"))
    name = "kIso%sIndex" % label
    return array("IsoCodeIndex " + name,
                 ([c_string(code), "%d" % first[code]] for code in codes),
                 False) + [
        "extern constexpr std::int32_t kIso%sCount =" % label,
        "    static_cast<std::int32_t>(std::size(%s));" % name]


def render(languages, countries):
    lines = [
        "// SPDX-License-Identifier: MIT",
        "// Generated by generate_iso_tables.py; do not edit by hand.",
        "// The text is ISO 8859-1.",
        "",
        "#include <iterator>",
        "",
        '#include "tags/iso_tables.h"',
        "",
        "namespace kiv {",
        "",
        "// One row per line, as generated, so that a change of iso-codes shows",
        "// as a change of its rows.",
        "// clang-format off",
    ]
    lines += row_table("IsoLanguageRow", "kIsoLanguageRows",
                       "kIsoLanguageRowCount", languages) + [""]
    lines += code_index("Alpha2", languages, 1) + [""]
    lines += code_index("Alpha3", languages, 0) + [""]
    lines += row_table("IsoCountryRow", "kIsoCountryRows",
                       "kIsoCountryRowCount", countries) + [""]
    lines += code_index("Country", countries, 0)
    lines += [
        "// clang-format on",
        "",
        "}  // namespace kiv",
        "",
    ]
    return "\n".join(lines)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--iso-codes", default="/usr/share/iso-codes/json",
                        help="directory of the iso-codes JSON files")
    parser.add_argument("--rows", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "iso_table_rows.json"),
                        help="the rows' keys and fixed names")
    parser.add_argument("output", help="the C++ source to write")
    args = parser.parse_args(argv)
    with open(args.rows, encoding="utf-8") as f:
        fixed = json.load(f)
    if len(fixed["languages"]) != LANGUAGE_COUNT:
        raise SystemExit("language keys: %d rows" % len(fixed["languages"]))
    if len(fixed["countries"]) != COUNTRY_COUNT:
        raise SystemExit("country keys: %d rows" % len(fixed["countries"]))
    text = render(language_rows(fixed["languages"], args.iso_codes),
                  country_rows(fixed["countries"], args.iso_codes))
    with open(args.output, "w", encoding="ascii", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
