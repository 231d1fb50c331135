// SPDX-License-Identifier: MIT
// LangFileContent: everything a language file holds, as plain values.
//
// The writer turns one into a file; the content reader turns a file back
// into one, losing nothing (every "STMP" chunk, every record with its value
// and extra string, absent strings kept apart from empty ones). The
// ResourceFile used by the manager keeps only what lookups need.
#pragma once

#include <cstdint>
#include <vector>

#include "resfile/wbuffer.h"

namespace kiv {

// One record of a "data" payload.
struct StringRecord {
  std::uint32_t recordValue = 0;
  WBuffer id;
  WBuffer localString;
  WBuffer defaultString;
  WBuffer extraString;
};

// The "lang" payload: tag text, native language name, native sub-language
// (country) name.
struct LangHeader {
  WBuffer tagText;
  WBuffer nativeLangName;
  WBuffer nativeSubLangName;
};

// The "apid" payload: application id, then a second string kept as is.
struct AppIdHeader {
  WBuffer appId;
  WBuffer appExtra;
};

// One "STMP" chunk: optional "RSID" and "lang" sub-chunks, then its "data"
// payload. A part without "data" (hasData false) is passed over by the
// loader, while one with an empty "data" payload empties the table; records
// must be empty when hasData is false.
struct StringTablePart {
  bool hasRsid = false;
  WBuffer rsid;
  bool hasLang = false;
  LangHeader lang;
  bool hasData = true;
  std::vector<StringRecord> records;
};

// A whole language file. Each has* flag says whether the chunk is present;
// the top-level chunks are written in the order lang, apid, cmnt, plfm,
// STMP...
struct LangFileContent {
  bool hasLang = true;
  LangHeader lang;
  bool hasAppId = false;
  AppIdHeader appId;
  bool hasComment = false;
  WBuffer comment;
  // "plfm": the plural rule's text, a gettext Plural-Forms value
  // ("nplurals=N; plural=EXPR;") kept verbatim.
  bool hasPluralForms = false;
  WBuffer pluralForms;
  std::vector<StringTablePart> tables;
};

}  // namespace kiv
