// SPDX-License-Identifier: MIT
// Reading a gettext PO file into language-file content, through GNU
// gettext's own PO parser (libgettextpo).
#pragma once

#include <string>

#include "resfile/lang_file_content.h"

namespace kiv::tool {

// A PO catalog as a language file would hold it.
struct PoCatalog {
  // One string table: a record per message, in file order. The id is the
  // msgid, preceded by the msgctxt and U+0004 when the message has a
  // context (the key gettext itself looks messages up by); the local
  // string is msgstr, absent for fuzzy and untranslated messages; the
  // default string is the msgid. A plural message keeps all its forms and
  // both msgids (PoPluralReader), the header's Plural-Forms goes to the
  // "plfm" chunk. Obsolete messages and the header entry are left out.
  LangFileContent content;
  // The header's "Language:" turned into a tag ("de_CH" gives "de-ch");
  // empty when the header names none.
  std::string language;
};

// Reads the PO file at `path` (UTF-8 or ASCII). Raises ToolError with the
// path as subject when the file cannot be read, gettext rejects it or it
// declares another charset, and for the plural faults PoPluralReader
// reports.
PoCatalog readPoFile(const std::string& path);

// The tag for a POSIX-style locale or PO "Language:" value: the part
// before any "." or "@", "_" turned into "-", ASCII letters lower-cased
// ("de_CH.UTF-8" gives "de-ch").
std::string localeNameToTag(const std::string& name);

}  // namespace kiv::tool
