// SPDX-License-Identifier: MIT
// What a build wrote, counted as msgfmt counts.
#include "commands/build_summary.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/utf_text.h"
#include "formats/po_reader.h"

namespace kiv::tool {
namespace {

// Counts a hand-made table with summarize, then prints the result through both one-line
// formatters. The fuzzy and plural ids come from a separate BuildCounts rather than from the
// records. The later checks feed hand-written summaries to the formatters to pin singular wording
// and zero counts.
TEST(BuildSummaryTest, CountsAsMsgfmtDoes) {
  LangFileContent content;
  StringTablePart part;
  auto add = [&](const char* id, const char* local) {
    StringRecord r;
    r.id = utf8ToBuffer(id);
    if (local) r.localString = utf8ToBuffer(local);
    part.records.push_back(r);
  };
  add("", "Language: de\n");  // the header is no message
  add("a", "A");
  add("b", nullptr);
  add("c", nullptr);
  add("n", "N");
  content.tables.push_back(part);
  BuildCounts counts;
  // Both "b" and "c" lack a local string; only this entry moves "b" from untranslated to fuzzy.
  counts.fuzzyIds.insert(u"b");
  counts.pluralIds.insert(u"n");
  const BuildSummary s = summarize(content, counts);
  EXPECT_EQ(summaryLine(s),
            "4 messages, 2 translated, 1 fuzzy, 1 untranslated, 1 plural");
  EXPECT_EQ(
      statisticsLine(s),
      "2 translated messages, 1 fuzzy translation, 1 untranslated message.");
  EXPECT_EQ(statisticsLine(BuildSummary{1, 1, 0, 0, 0}),
            "1 translated message.");
  // A zero translated count is still printed, while zero fuzzy and untranslated parts are dropped.
  EXPECT_EQ(statisticsLine(BuildSummary{}), "0 translated messages.");
  EXPECT_EQ(summaryLine(BuildSummary{1, 1, 0, 0, 0}),
            "1 message, 1 translated, 0 fuzzy, 0 untranslated, 0 plural");
}

}  // namespace
}  // namespace kiv::tool
