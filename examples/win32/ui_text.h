// SPDX-License-Identifier: MIT
// The program's texts from the current language: lookups with the English
// text as fallback, the plural message with its count, the names the
// Language menu shows, and what a language needs of the window (direction,
// font character set).
#ifndef KIVNOTES_WIN32_UI_TEXT_H
#define KIVNOTES_WIN32_UI_TEXT_H

#include <windows.h>

#include <string>

#include "kiv_lang.h"

namespace kivnotes {

// The local string of `id`, or the English text (`id` itself, without a
// context "ctx" U+0004 in front) when the current language lacks it. Valid
// until the next language switch.
const wchar_t* tr(kivLangManHandle man, const wchar_t* id);

// The plural message `id` for `count`: the form kivLangMan_getPluralString
// picks, formatted with the count by the library's formatter (printf
// syntax, which checks the pattern against the argument, so a language
// file's text is never handed to the C library's printf). A form that does
// not format falls back to the English one.
std::wstring plural(kivLangManHandle man, const wchar_t* id,
                    const wchar_t* englishPlural, unsigned count);

// The message `id` in brace syntax with one text argument called `name`
// ("Hello, {name}!"), through kivLangMan_getFormattedString: the English
// `id` when the language lacks it or its text does not format.
std::wstring formatWithName(kivLangManHandle man, const wchar_t* id,
                            const char* name, const std::wstring& value);

// "Native name, native country (English name, English country)" of catalog
// entry `index`, the label of its Language menu item.
std::wstring languageLabel(kivLangManHandle man, int32_t index);

// True when the language of `tag` is written right to left (its first
// subtag is one of the right-to-left languages; the ar-xb pseudo-language
// is "ar").
bool isRightToLeft(const wchar_t* tag);

// What the window's font needs for `tag`'s script: the GDI character set
// whose fonts hold its glyphs (SHIFTJIS_CHARSET for Japanese;
// DEFAULT_CHARSET when any font does) and characters a face must have.
struct ScriptFont {
  BYTE charset;
  const wchar_t* sample;
};
ScriptFont scriptFontFor(const wchar_t* tag);

}  // namespace kivnotes

#endif
