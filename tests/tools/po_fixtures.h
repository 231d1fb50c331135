// SPDX-License-Identifier: MIT
// Small PO sources the tool's end-to-end tests build from.
#pragma once

#include <initializer_list>
#include <string>

namespace kiv::test {

// A PO file's header entry: the empty msgid with `fields` ("Name: value"
// each, in order) as its msgstr, then a blank line.
inline std::string poHeader(std::initializer_list<const char*> fields) {
  std::string out = "msgid \"\"\nmsgstr \"\"\n";
  for (const char* field : fields) out += std::string("\"") + field + "\\n\"\n";
  return out + "\n";
}

// The header fields every fixture's catalog declares.
constexpr const char* kUtf8 = "Content-Type: text/plain; charset=UTF-8";

// German messages: two translated (one with a context), one fuzzy, one
// untranslated, one translated plural.
constexpr const char kGermanMessages[] =
    "msgid \"File\"\nmsgstr \"Datei\"\n\n"
    "msgctxt \"menu\"\nmsgid \"Close\"\nmsgstr \"Schließen\"\n\n"
    "#, fuzzy\nmsgid \"Quit\"\nmsgstr \"Ende\"\n\n"
    "msgid \"Save\"\nmsgstr \"\"\n\n"
    "msgid \"%d file\"\nmsgid_plural \"%d files\"\n"
    "msgstr[0] \"%d Datei\"\nmsgstr[1] \"%d Dateien\"\n";

}  // namespace kiv::test
