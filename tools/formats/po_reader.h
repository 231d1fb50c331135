// SPDX-License-Identifier: MIT
// Reading a gettext PO file into language-file content, through GNU
// gettext's own PO parser (libgettextpo), in any charset iconv converts.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "formats/po_problems.h"
#include "resfile/lang_file_content.h"

namespace kiv::tool {

// A PO catalog as a language file would hold it.
struct PoCatalog {
  // One string table: a record per message, in file order, all text
  // converted from the file's charset. The header entry is the record with
  // the empty id, its local string the header text, as gettext keeps it
  // (and answers it for the empty msgid), fuzzy or not. For every other
  // message the id is the msgid, preceded by the msgctxt and U+0004 when
  // the message has a context (the key gettext itself looks messages up
  // by); the local string is msgstr, absent for fuzzy and untranslated
  // messages; the default string is the msgid. A plural message keeps all
  // its forms and both msgids (PoPluralReader), the header's Plural-Forms
  // goes to the "plfm" chunk. Obsolete messages are left out.
  LangFileContent content;
  // The tag of the catalog's language: from the header's "Language:"
  // (localeNameToTag), else from the file's name when it is a plain
  // locale name; empty when neither gives one. A script the file's name
  // gives and the header's language lacks is kept (withScriptOf).
  std::string language;
  // The ids of the fuzzy and of the plural messages.
  std::set<WString> fuzzyIds;
  std::set<WString> pluralIds;
  // libgettextpo's warnings and those about plural messages.
  std::vector<PoProblem> warnings;
  // The header's Plural-Forms when the library cannot use it, so that the
  // file goes without a rule and answers "n != 1": build shows it even
  // with -q, check reports it as an error. Empty otherwise.
  std::optional<PoProblem> droppedRule;
};

// Reads the PO file at `path`; `shownName` names it in messages (the path
// itself, or "<stdin>" for a copy of standard input). Raises ToolError when
// the file cannot be read or holds errors: every error (up to a limit), one
// line each, "FILE:LINE: message", the plural faults PoPluralReader reports
// included.
PoCatalog readPoFile(const std::string& path, const std::string& shownName);
inline PoCatalog readPoFile(const std::string& path) {
  return readPoFile(path, path);
}

}  // namespace kiv::tool
