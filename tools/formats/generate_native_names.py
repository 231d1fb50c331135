#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes native_names_data.cc: the native language and country names.

The names come from glibc's locale sources (Debian's locales package,
/usr/share/i18n/locales): each locale's LC_ADDRESS holds `lang_name`, the
language's name in that language ("Deutsch"), and `country_name`, the
country's name in it ("Schweiz" in de_CH). Values are written with
<Uxxxx> escapes and plain ASCII; a category may instead `copy` another
locale's, which is followed.

Two tables come out, both sorted by key (byte order):
  * one row per locale, keyed by its name as gettext writes it
    ("de_CH", "sr_RS@latin"), with its language and country name;
  * one row per language, keyed by "language[@modifier]" ("de",
    "sr@latin"), with the language name most of that language's locales
    give (on a tie, the one of the first locale in key order).
Locales with the "@euro" modifier are left out: it names a currency, not a
language variant, and its locales copy the plain one's names. Files that
are no locale (i18n, translit_*, iso14651_t1, ...) have no lang_name and
give no row.

Usage: generate_native_names.py [--locales DIR] OUTPUT
(DIR defaults to /usr/share/i18n/locales.) Standard library only.
"""

import argparse
import collections
import os
import re

LOCALE_NAME = re.compile(r"^[a-z]{2,3}(_[A-Z]{2}|_[0-9]{3})?(@[A-Za-z0-9]+)?$")
SKIPPED_MODIFIERS = {"euro"}


class LocaleSource:
    """One locale source file: its categories' keyword lines."""

    def __init__(self, path):
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            text = f.read()
        # The directives near the top may redefine both characters
        # (glibc's defaults are '#' and '\\'; Debian's files set '%', '/').
        self.comment, self.escape = "#", "\\"
        lines = text.split("\n")
        for line in lines[:20]:
            m = re.match(r"^(comment_char|escape_char)\s+(\S)\s*$", line)
            if m:
                if m.group(1) == "comment_char":
                    self.comment = m.group(2)
                else:
                    self.escape = m.group(2)
        self.categories = {}
        current = None
        pending = ""
        for raw in lines:
            line = pending + raw
            pending = ""
            if line.endswith(self.escape) and not line.endswith(
                    self.escape * 2):
                pending = line[:-1]
                continue
            stripped = line.strip()
            if not stripped or stripped.startswith(self.comment):
                continue
            if stripped.startswith("END "):
                current = None
                continue
            if current is None:
                if re.match(r"^LC_[A-Z]+$", stripped):
                    current = stripped
                    self.categories[current] = []
                continue
            self.categories[current].append(stripped)

    def values(self, category):
        """The category's keywords with their raw values, and its copy."""
        found = {}
        copy = None
        for line in self.categories.get(category, []):
            keyword, _, rest = line.partition(" ")
            keyword = keyword.split("\t")[0]
            rest = line[len(keyword):].strip()
            if keyword == "copy":
                copy = self.string(rest)
            else:
                found.setdefault(keyword, rest)
        return found, copy

    def string(self, value):
        """The text of a quoted value: <Uxxxx> and escaped characters
        decoded, the rest as written."""
        m = re.match(r'^"(.*)"', value)
        if not m:
            return None
        body = m.group(1)
        out = []
        i = 0
        while i < len(body):
            ch = body[i]
            if ch == self.escape and i + 1 < len(body):
                out.append(body[i + 1])
                i += 2
                continue
            u = re.match(r"<U([0-9A-Fa-f]{4,8})>", body[i:])
            if u:
                out.append(chr(int(u.group(1), 16)))
                i += len(u.group(0))
                continue
            out.append(ch)
            i += 1
        return "".join(out)


def address_names(directory, name, seen=()):
    """(lang_name, country_name) of a locale, following LC_ADDRESS copies."""
    path = os.path.join(directory, name)
    if name in seen or not os.path.isfile(path):
        return None, None
    source = LocaleSource(path)
    found, copy = source.values("LC_ADDRESS")
    lang = source.string(found["lang_name"]) if "lang_name" in found else None
    country = (source.string(found["country_name"])
               if "country_name" in found else None)
    if copy is not None and (lang is None or country is None):
        copied_lang, copied_country = address_names(directory, copy,
                                                    seen + (name,))
        lang = lang if lang is not None else copied_lang
        country = country if country is not None else copied_country
    return lang, country


def language_key(locale):
    """"sr_RS@latin" gives "sr@latin", "de_CH" gives "de"."""
    base, at, modifier = locale.partition("@")
    return base.split("_")[0] + at + modifier


def collect(directory):
    locales = []
    for name in sorted(os.listdir(directory)):
        if not LOCALE_NAME.match(name):
            continue
        if name.partition("@")[2] in SKIPPED_MODIFIERS:
            continue
        lang, country = address_names(directory, name)
        if not lang:
            continue
        locales.append((name, lang, country or ""))
    locales.sort(key=lambda row: row[0].encode("utf-8"))
    by_language = collections.OrderedDict()
    for name, lang, _ in locales:
        by_language.setdefault(language_key(name), []).append(lang)
    languages = []
    for key, names in by_language.items():
        counts = collections.Counter(names)
        best = max(counts.values())
        languages.append((key, next(n for n in names if counts[n] == best)))
    languages.sort(key=lambda row: row[0].encode("utf-8"))
    return locales, languages


def c_string(text):
    """A C string literal of text's UTF-8 bytes: printable ASCII and
    letters beyond ASCII as they stand, anything else as octal escapes."""
    out = ['"']
    for ch in text:
        code = ord(ch)
        if ch in '"\\':
            out.append("\\" + ch)
        elif 0x20 <= code < 0x7F or (code >= 0xA0 and ch.isprintable()):
            out.append(ch)
        else:
            out.extend("\\%03o" % b for b in ch.encode("utf-8"))
    out.append('"')
    return "".join(out)


def render(locales, languages):
    lines = [
        "// SPDX-License-Identifier: MIT",
        "// Generated by generate_native_names.py from glibc's locale sources;",
        "// do not edit by hand. The text is UTF-8.",
        "",
        "#include <iterator>",
        "",
        '#include "formats/native_names.h"',
        "",
        "namespace kiv::tool {",
        "",
        "// One row per line, as generated, so that a change of the locale",
        "// sources shows as a change of its rows.",
        "// clang-format off",
        "extern constexpr NativeLocaleRow kNativeLocaleRows[] = {",
    ]
    for name, lang, country in locales:
        lines.append("    {%s, %s, %s}," %
                     (c_string(name), c_string(lang), c_string(country)))
    lines += ["};", "extern constexpr NativeLanguageRow kNativeLanguageRows[] = {"]
    for key, lang in languages:
        lines.append("    {%s, %s}," % (c_string(key), c_string(lang)))
    lines += [
        "};",
        "// clang-format on",
        "",
        "extern constexpr std::size_t kNativeLocaleCount = "
        "std::size(kNativeLocaleRows);",
        "extern constexpr std::size_t kNativeLanguageCount =",
        "    std::size(kNativeLanguageRows);",
        "",
        "}  // namespace kiv::tool",
        "",
    ]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--locales", default="/usr/share/i18n/locales")
    parser.add_argument("output")
    args = parser.parse_args()
    locales, languages = collect(args.locales)
    if not locales:
        raise SystemExit("no locale with a lang_name in " + args.locales)
    with open(args.output, "w", encoding="utf-8", newline="\n") as f:
        f.write(render(locales, languages))


if __name__ == "__main__":
    main()
