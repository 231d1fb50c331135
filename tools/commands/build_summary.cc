// SPDX-License-Identifier: MIT
#include "commands/build_summary.h"

#include "resfile/lang_file_format.h"

namespace kiv::tool {
namespace {

// The singular is used for exactly 1, so a count of 0 reads "0 messages".
std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

BuildSummary summarize(const LangFileContent& content,
                       const BuildCounts& counts) {
  BuildSummary summary;
  const StringTablePart* table = loadedTable(content);
  // With no table to load, every count stays 0.
  if (table == nullptr) return summary;
  for (const StringRecord& r : table->records) {
    if (r.id.isAbsent() || r.id.length() == 0) continue;
    const WString id(r.id.text(), r.id.length());
    ++summary.messages;
    // The local string is tested first: an id that is fuzzy in one main source but has a local
    // string in the merged content counts as translated, not fuzzy.
    if (!r.localString.isAbsent()) {
      ++summary.translated;
    } else if (counts.fuzzyIds.count(id) != 0) {
      ++summary.fuzzy;
    } else {
      ++summary.untranslated;
    }
    // Plural overlaps the three states above, which alone add up to messages: one translated
    // plural record gives 1 message, 1 translated, 1 plural.
    if (counts.pluralIds.count(id) != 0) ++summary.plural;
  }
  return summary;
}

std::string summaryLine(const BuildSummary& s) {
  return counted(s.messages, "message", "messages") + ", " +
         std::to_string(s.translated) + " translated, " +
         std::to_string(s.fuzzy) + " fuzzy, " + std::to_string(s.untranslated) +
         " untranslated, " + std::to_string(s.plural) + " plural";
}

std::string statisticsLine(const BuildSummary& s) {
  // The translated part is printed even at zero, so the line is never empty: "0 translated
  // messages."
  std::string line =
      counted(s.translated, "translated message", "translated messages");
  if (s.fuzzy != 0) {
    line += ", " + counted(s.fuzzy, "fuzzy translation", "fuzzy translations");
  }
  if (s.untranslated != 0) {
    line += ", " + counted(s.untranslated, "untranslated message",
                           "untranslated messages");
  }
  return line + ".";
}

}  // namespace kiv::tool
