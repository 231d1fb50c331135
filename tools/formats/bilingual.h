// SPDX-License-Identifier: MIT
// The messages of a bilingual source (XLIFF 1.2, XLIFF 2.0, Qt TS), the
// one model their readers fill and their writers are given, and its
// mapping to and from language-file content.
//
// A message's id in a language file is, as for PO, its context, U+0004 and
// its source text (the msgid), unless the file names the id itself (an
// XLIFF resname or unit name, a TS message id). Its default string is the
// source text (a plural message: the singular source, a zero unit, the
// plural source); its local string the translation (a plural message: its
// forms joined by zero units), absent when the message is not translated,
// so that a host falls back to the source as for a fuzzy PO entry.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "formats/po_reader.h"
#include "resfile/lang_file_content.h"

namespace kiv::tool {

struct BilingualMessage {
  // The id a file names for the message (its part after the context);
  // empty: the source is that part.
  std::string id;
  bool hasContext = false;
  std::string context;
  std::string source;
  bool plural = false;
  std::string sourcePlural;
  // The translation (one form, or one per plural form).
  std::vector<std::string> forms;
  bool translated = false;
  // Where the message starts, for errors (0: not known).
  std::size_t line = 0;
};

struct BilingualSource {
  // The PO header's text the file carries (its fields "Name: value\n").
  bool hasHeader = false;
  std::string header;
  // The languages the file declares, as written; empty when it has none.
  std::string sourceLanguage;
  std::string targetLanguage;
  std::vector<BilingualMessage> messages;
};

// The catalog of a bilingual source read from `path` (`shownName` in
// messages). The tag is the file's target language, else the header's
// "Language:", else the file name's locale name (as for PO; --tag wins over
// all). The header's Plural-Forms gives the plural rule as it does for PO.
// A translated plural message with fewer forms than the rule's count is
// completed with its first form (what gettext answers), with a warning.
// Raises ToolError for two messages of the same id, one line each (up to
// PoProblemLog::kMaxErrors). The header's charset is made UTF-8: the
// file's text is Unicode whatever the header it carries says.
PoCatalog catalogOfBilingual(BilingualSource source, const std::string& path,
                             const std::string& shownName);

// The messages of `content`'s last string table for a writer: the source
// text is `reference`'s local string of the same id when a reference is
// given and translates it (for a plural message its first two forms, the
// singular and plural sources), otherwise the record's default string
// (else the id's text after the context); the translation is the local
// string, absent ones untranslated. A message whose source is not its id's
// text carries the id. The header is the local string of the record with
// the empty id, its charset made UTF-8 as the file is; the target language the
// content's tag, the source language the reference's tag ("en" without one).
// Raises std::invalid_argument for text that is not valid UTF-16.
BilingualSource bilingualOfContent(const LangFileContent& content,
                                   const LangFileContent* reference);

// Gettext's header field `name` of `header`, or "" (for writers that have
// room for some fields).
std::string headerField(const std::string& header, const std::string& name);

}  // namespace kiv::tool
