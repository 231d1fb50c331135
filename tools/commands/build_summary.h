// SPDX-License-Identifier: MIT
// What a build put into a language file, counted for the translator.
#pragma once

#include <cstddef>
#include <set>
#include <string>

#include "platform/text.h"
#include "resfile/lang_file_content.h"

namespace kiv::tool {

// What the sources said of ids that the written records no longer show.
struct BuildCounts {
  std::set<WString> fuzzyIds;   // fuzzy in a main source
  std::set<WString> pluralIds;  // plural in any source
};

struct BuildSummary {
  std::size_t messages = 0;  // every record with an id but the PO header
  std::size_t translated = 0;
  std::size_t fuzzy = 0;
  std::size_t untranslated = 0;
  std::size_t plural = 0;
};

// Counts the records of the string table the library loads from
// `content`: a record with a local string is translated; one without is
// fuzzy when its id is in counts.fuzzyIds, untranslated otherwise. The
// record with the empty id (the PO header) is no message.
BuildSummary summarize(const LangFileContent& content,
                       const BuildCounts& counts);

// "N messages, T translated, F fuzzy, U untranslated, P plural".
std::string summaryLine(const BuildSummary& summary);

// The line msgfmt --statistics prints: "3 translated messages, 1 fuzzy
// translation, 2 untranslated messages." (fuzzy and untranslated only when
// there are any).
std::string statisticsLine(const BuildSummary& summary);

}  // namespace kiv::tool
