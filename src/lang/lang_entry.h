// SPDX-License-Identifier: MIT
// LangEntry: one language file of the manager's catalog.
#pragma once

#include "platform/text.h"
#include "tags/lang_tag.h"

namespace kiv {

// One accepted language file, made empty and filled by the catalog scan
// (loadLangEntry), never changed afterwards. The manager owns every entry;
// the strings it hands out point into these fields and live as long as the
// manager. The fields keep the order of the catalog's record (the six
// getters' fields, then the path and the tag). No field refers into
// another, so their destruction (the tag first, then the seven strings:
// the reverse of that order, as for every struct) needs no care.
struct LangEntry {
  // English name of the language (ISO 639 table) for the tag's first
  // subtag; empty when the table has no row for it.
  WString englishLangName;
  // English name of the country (ISO 3166 table) for the tag's second
  // subtag; empty for a one-subtag tag or an unknown code.
  WString englishSubLangName;
  // From the file's header; empty when absent.
  WString nativeLangName;
  WString nativeSubLangName;
  WString comment;
  // The whole text of the file's language tag, case kept.
  WString langId;
  // The scan directory (with its separator) followed by the listed name.
  WString filePath;
  // The file's language tag, parsed.
  LangTag tag;
};

}  // namespace kiv
