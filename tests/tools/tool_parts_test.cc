// SPDX-License-Identifier: MIT
// The kivlang parts whose rules are easiest to see alone: placeholders,
// locale names as tags, display widths, merging with a base.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "file_checker.h"
#include "lang_merge.h"
#include "po_reader.h"
#include "text_table.h"
#include "utf_text.h"

namespace kiv::tool {
namespace {

TEST(PlaceholdersTest, FindsPrintfConversionsAndNames) {
  struct Case {
    std::u16string text;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {u"no placeholders", {}},
      {u"100 %% sure", {}},
      {u"%s has %d", {"%1$s", "%2$d"}},
      {u"%d has %s", {"%1$d", "%2$s"}},
      {u"%2$s before %1$d", {"%1$d", "%2$s"}},
      {u"%-5.2f %ld %lld %zu %c%%", {"%1$f", "%2$ld", "%3$lld", "%4$zu", "%5$c"}},
      {u"%'d %+d %#x % d", {"%1$d", "%2$d", "%3$x", "%4$d"}},
      {u"%y is no conversion", {}},
      {u"trailing %", {}},
      {u"{name} and {0} and {count_2}", {"{0}", "{count_2}", "{name}"}},
      {u"{{literal}} { spaced } {} {unclosed", {}},
      {u"{a}{a}", {"{a}", "{a}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(wideToUtf8(c.text));
    EXPECT_EQ(placeholdersOf(c.text), c.expected);
  }
}

TEST(LocaleNameTest, TurnsLocaleNamesIntoTags) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"de", "de"},           {"de_CH", "de-ch"},
      {"de_CH.UTF-8", "de-ch"}, {"sr_RS@latin", "sr-rs"},
      {"pt_BR.utf8@x", "pt-br"}, {"EN_us", "en-us"},
      {"", ""},
  };
  for (const auto& [name, tag] : cases) EXPECT_EQ(localeNameToTag(name), tag) << name;
}

TEST(TextTableTest, AlignsByTerminalColumns) {
  EXPECT_EQ(displayWidth("abc"), 3u);
  EXPECT_EQ(displayWidth("日本語"), 6u);
  EXPECT_EQ(displayWidth("العربية"), 7u);
  EXPECT_EQ(displayWidth("e\xcc\x81"), 1u);  // e and a combining acute
  EXPECT_EQ(displayWidth("\xff"), 1u);        // a stray byte
  TextTable table;
  table.addRow({"a", "日本", "x"});
  table.addRow({"bbb", "c", ""});
  std::ostringstream out;
  table.print(out);
  EXPECT_EQ(out.str(), "a    日本  x\nbbb  c\n");
}

StringRecord record(const char* id, const char* local, const char* def = nullptr) {
  StringRecord r;
  r.id = utf8ToBuffer(id);
  if (local) r.localString = utf8ToBuffer(local);
  if (def) r.defaultString = utf8ToBuffer(def);
  return r;
}

LangFileContent source(std::vector<StringRecord> records, const char* tag = nullptr) {
  LangFileContent c;
  c.hasLang = tag != nullptr;
  if (tag) c.lang.tagText = utf8ToBuffer(tag);
  StringTablePart part;
  part.records = std::move(records);
  c.tables.push_back(std::move(part));
  return c;
}

std::vector<std::string> describe(const LangFileContent& c) {
  std::vector<std::string> out;
  for (const StringRecord& r : c.tables.at(0).records) {
    out.push_back(bufferToUtf8(r.id) + "=" +
                  (r.localString.isAbsent() ? "(absent)" : bufferToUtf8(r.localString)));
  }
  return out;
}

TEST(MergeSourcesTest, LaterSourcesReplaceAndBasesFill) {
  LangFileContent merged = mergeSources(
      {source({record("a", "1"), record("b", nullptr), record("c", "3")}, "de-ch"),
       source({record("c", "three"), record("d", "4")}, "xx")},
      {source({record("b", "base-b"), record("e", "base-e"), record("a", "base-a"),
               record("f", nullptr)})});
  EXPECT_EQ(describe(merged),
            (std::vector<std::string>{"a=1", "b=base-b", "c=three", "d=4", "e=base-e",
                                      "f=(absent)"}));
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

TEST(WholeCharactersPrefixTest, HoldsBackOnlyAnUnfinishedSequence) {
  struct Case {
    std::string bytes;
    std::size_t expected;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"abc", 3},
      {"a\xC3", 1},                  // é cut after its first byte
      {"a\xC3\xA9", 3},
      {"\xE6\x97", 0},              // 日 cut after two of three
      {"\xE6\x97\xA5", 3},
      {"x\xF0\x9F\x98", 1},         // a 4-byte sequence cut after three
      {"x\xF0\x9F\x98\x80", 5},
      {"\x80\x80\x80\x80", 4},     // stray continuation bytes
      {"a\xFF", 2},                 // a byte that starts no sequence
      {"\xE6\x97\xA5\xE6", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(wholeCharactersPrefix(c.bytes), c.expected);
  }
}

}  // namespace
}  // namespace kiv::tool
