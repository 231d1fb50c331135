// SPDX-License-Identifier: MIT
// Merging a build's sources by id, with bases.
#include "commands/lang_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf_text.h"

namespace kiv::tool {
namespace {

// Merges small hand-made contents with mergeSources and compares the first table as plain
// "id=local" lines. The helpers here build records and one-table sources and turn a result into
// those lines. A null local string stands for an untranslated message and stays distinct from an
// empty one.
StringRecord record(const char* id, const char* local,
                    const char* def = nullptr) {
  StringRecord r;
  r.id = utf8ToBuffer(id);
  if (local) r.localString = utf8ToBuffer(local);
  if (def) r.defaultString = utf8ToBuffer(def);
  return r;
}

// Without a tag the content has no language part, as for the bases below.
LangFileContent source(std::vector<StringRecord> records,
                       const char* tag = nullptr) {
  LangFileContent c;
  c.hasLang = tag != nullptr;
  if (tag) c.lang.tagText = utf8ToBuffer(tag);
  StringTablePart part;
  part.records = std::move(records);
  c.tables.push_back(std::move(part));
  return c;
}

// Reads table 0 only, and at() throws if a merge yields no table.
std::vector<std::string> describe(const LangFileContent& c) {
  std::vector<std::string> out;
  for (const StringRecord& r : c.tables.at(0).records) {
    out.push_back(
        bufferToUtf8(r.id) + "=" +
        (r.localString.isAbsent() ? "(absent)" : bufferToUtf8(r.localString)));
  }
  return out;
}

// "c" shows a later source replacing an earlier one, "b" a base filling a gap, and "a" a base that
// may not replace "1". The language is the first source's, not "xx".
TEST(MergeSourcesTest, LaterSourcesReplaceAndBasesFill) {
  LangFileContent merged = mergeSources(
      {source({record("a", "1"), record("b", nullptr), record("c", "3")},
              "de-ch"),
       source({record("c", "three"), record("d", "4")}, "xx")},
      {source({record("b", "base-b"), record("e", "base-e"),
               record("a", "base-a"), record("f", nullptr)})});
  EXPECT_EQ(describe(merged),
            (std::vector<std::string>{"a=1", "b=base-b", "c=three", "d=4",
                                      "e=base-e", "f=(absent)"}));
  EXPECT_TRUE(merged.hasLang);
  EXPECT_EQ(bufferToUtf8(merged.lang.tagText), "de-ch");
  EXPECT_EQ(merged.tables.size(), 1u);
}

TEST(MergeSourcesTest, ASingleSourcePassesThroughAndTheLoadedTableIsUsed) {
  LangFileContent two = source({record("old", "x")});
  StringTablePart second;
  second.records.push_back(record("new", "y"));
  two.tables.push_back(second);
  StringTablePart noData;
  noData.hasData = false;
  two.tables.push_back(noData);
  // Alone it stays as it is, every table kept.
  EXPECT_EQ(mergeSources({two}, {}).tables.size(), 3u);
  // Merged, it gives the table the library loads: the last one with data.
  EXPECT_EQ(describe(mergeSources({two}, {source({record("b", "z")})})),
            (std::vector<std::string>{"new=y", "b=z"}));
}

}  // namespace
}  // namespace kiv::tool
