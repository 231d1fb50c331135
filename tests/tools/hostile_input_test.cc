// SPDX-License-Identifier: MIT
// The tool's parts under hostile input: JSON text with lone surrogates and
// numbers out of range, and the checker on a file far larger than memory.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/tool_error.h"
#include "base/utf_text.h"
#include "check/file_checker.h"
#include "formats/json_reader.h"
#include "formats/json_writer.h"
#include "output/signal_cleanup.h"
#include "support/fixture_builder.h"
#include "support/temp_dir.h"

namespace kiv::tool {
namespace {

// Copies by length rather than up to a terminator, so a test compares exactly the units the buffer
// holds, unpaired surrogates included.
WString unitsOf(const WBuffer& buffer) {
  return WString(buffer.text(), buffer.length());
}

// The local string of "k" in a short-form document.
WString localOf(const std::string& json) {
  LangFileContent content = parseJsonContent(json, "t.json");
  EXPECT_EQ(content.tables.size(), 1u);
  EXPECT_EQ(content.tables[0].records.size(), 1u);
  return unitsOf(content.tables[0].records[0].localString);
}

// Runs each JSON string through localOf and compares UTF-16 units, not decoded characters, because
// a lone surrogate has no valid UTF-8 form to compare.
TEST(JsonTextTest, EscapesAndMarkersReadAsTheUnitsTheyName) {
  struct Case {
    const char* name;
    std::string value;  // the JSON string, quotes included
    WString units;
  };
  // The raw string literals keep the backslashes, so the parser under test sees the escapes and
  // not the C++ compiler. Pairing goes from left to right: in "two highs" D800 is followed by
  // another high surrogate and stays alone, while D801 pairs with DC01. The bytes EF B7 90 are
  // U+FDD0 in UTF-8.
  const std::vector<Case> cases = {
      {"lone high", R"("a\ud800b")", {u'a', 0xD800, u'b'}},
      {"lone low", R"("\udc00")", {0xDC00}},
      {"low then high", R"("\uDC00\uD800")", {0xDC00, 0xD800}},
      {"high at the end", R"("x\udbff")", {u'x', 0xDBFF}},
      {"two highs", R"("\ud800\ud801\udc01")", {0xD800, 0xD801, 0xDC01}},
      {"a pair stays a pair", R"("\ud83d\ude00")", {0xD83D, 0xDE00}},
      {"escaped noncharacter", R"("\ufdd0")", {0xFDD0}},
      {"raw noncharacter", "\"\xEF\xB7\x90\"", {0xFDD0}},
      // What the lone-surrogate marking would produce, given literally,
      // stays the text it is.
      {"noncharacter then private use", R"("\ufdd0\ue000")", {0xFDD0, 0xE000}},
      {"raw noncharacter then escape",
       "\"\xEF\xB7\x90\\ue7ff\"",
       {0xFDD0, 0xE7FF}},
      {"escaped backslash before u",
       R"("\\ud800")",
       {u'\\', u'u', u'd', u'8', u'0', u'0'}},
      {"escaped quote then lone", R"("\"\ud800")", {u'"', 0xD800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(localOf("{\"strings\": {\"k\": " + c.value + "}}"), c.units);
  }
  // Keys hold them too.
  LangFileContent keyed = parseJsonContent(
      R"({"strings": {"\udfff": "v", "\ufdd0\ue7ff": "w"}})", "t.json");
  // The two keys must stay separate records: the first is one unit, the second two.
  ASSERT_EQ(keyed.tables[0].records.size(), 2u);
  EXPECT_EQ(unitsOf(keyed.tables[0].records[0].id), WString({0xDFFF}));
  EXPECT_EQ(unitsOf(keyed.tables[0].records[1].id), WString({0xFDD0, 0xE7FF}));
}

TEST(JsonTextTest, EveryUnitSequenceComesBackFromTheDump) {
  const std::vector<WString> texts = {
      {0xD800},
      {0xDC00},
      {u'a', 0xDBFF, u'b', 0xDFFF},
      {0xDC00, 0xD800},
      {0xD83D, 0xDE00},
      {0xFDD0},
      {0xFDD0, 0xE000},
      {0xFDD0, 0xFDD0},
      {u'"', u'\\', 0x1F, 0x7F, 0xD800},
      {},
  };
  LangFileContent content;
  content.hasLang = true;
  // The count 4 is the length of texts[2] and must follow any change to that entry.
  content.lang.tagText.assignUnits(texts[2].data(), 4);
  StringTablePart table;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    StringRecord r;
    // The appended digit makes the ids distinct and keeps the last one from being empty: the empty
    // text at index 9 gets the id "9". It also follows a trailing high surrogate without pairing
    // with it.
    const WString id = texts[i] + WString(1, static_cast<WChar>(u'0' + i));
    r.id.assignUnits(id.data(), static_cast<std::uint32_t>(id.size()));
    r.localString.assignUnits(texts[i].data(),
                              static_cast<std::uint32_t>(texts[i].size()));
    table.records.push_back(r);
  }
  content.tables.push_back(table);
  const std::string json = formatJsonContent(content);
  // With the quotes included, the search matches the whole value of texts[0], not an escape inside
  // a longer string.
  EXPECT_NE(json.find(R"("\ud800")"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("\udc00\ud800")"), std::string::npos) << json;
  LangFileContent back = parseJsonContent(json, "dump.json");
  EXPECT_EQ(unitsOf(back.lang.tagText), texts[2]);
  ASSERT_EQ(back.tables.size(), 1u);
  ASSERT_EQ(back.tables[0].records.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(unitsOf(back.tables[0].records[i].id),
              unitsOf(table.records[i].id));
    EXPECT_EQ(unitsOf(back.tables[0].records[i].localString), texts[i]);
  }
  // Writing what was read must give the same bytes, which also catches differences that the unit
  // comparisons above do not look at.
  EXPECT_EQ(formatJsonContent(back), json);
}

TEST(JsonTextTest, WellFormedTextIsWrittenAsTheParserItselfWritesIt) {
  // Without lone surrogates, the dump is byte for byte what nlohmann-json's
  // own dump(2) makes of the same document: escapes, layout and numbers.
  std::u16string every;
  // Starts at 1 because the texts are assigned through c_str(), where a zero unit would end them
  // early.
  for (char16_t c = 1; c < 0x80; ++c) every.push_back(c);
  const std::vector<std::u16string> texts = {
      every, u"\u00fc\u0627\u4e2d", u"\U0001F600", u"\uFDD0\uFFFF", u""};
  LangFileContent content;
  content.hasComment = true;
  content.comment.assign(u"a \"comment\"\n");
  StringTablePart table;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    StringRecord r;
    r.id.assign((texts[i] + static_cast<char16_t>(u'a' + i)).c_str());
    r.localString.assign(texts[i].c_str());
    // Even records carry a default string and a value, odd ones only the local string, so both
    // shapes appear in one table. The value is the largest 32-bit unsigned number and would show
    // up as negative if it were written as signed.
    if (i % 2 == 0) {
      r.defaultString.assign(u"d");
      r.recordValue = 4294967295u;
    }
    table.records.push_back(r);
  }
  content.tables.push_back(table);
  // The order matters: the second pass sets hasRsid on the shared content and nothing clears it
  // again.
  for (bool shortForm : {true, false}) {
    SCOPED_TRACE(shortForm);
    if (!shortForm) content.tables[0].hasRsid = true;
    const std::string json = formatJsonContent(content);
    // ordered_json keeps the keys in the order they were written; plain nlohmann::json would sort
    // them and the texts would differ. dump(2) ends without a line feed, hence the one added here.
    EXPECT_EQ(json, nlohmann::ordered_json::parse(json).dump(2) + "\n");
  }
}

TEST(JsonTextTest, OutOfRangeAndMalformedNumbersAreSourceErrors) {
  // The numbers fail at two stages. 1e400 does not fit a double, so the parser itself gives up.
  // 18446744073709551616 is 2^64, one more than a 64-bit unsigned integer holds; the parser falls
  // back to a floating-point value, and the reader then refuses it as no integer.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"tag":1e400})", "not valid JSON: number overflow"},
      {R"({"tag":-1e400})", "not valid JSON: number overflow"},
      {R"({"strings":{"a":{"value":1e999}}})",
       "not valid JSON: number overflow"},
      {R"({"strings":{"a":{"value":18446744073709551616}}})",
       "strings.a.value: expected an integer"},
      {R"({"strings":{"a":{"value":1.5}}})",
       "strings.a.value: expected an integer"},
      {R"({"tag":"\ud800)", "not valid JSON: "},
      {R"({"tag":"\u12"})", "not valid JSON: "},
      // A fault in the record of a lone-surrogate id names it as written.
      {R"({"strings":{"a\ud800":{"value":-1}}})",
       "strings.a\\ud800.value: expected an integer"},
  };
  for (const auto& [json, message] : cases) {
    SCOPED_TRACE(json);
    try {
      parseJsonContent(json, "n.json");
      ADD_FAILURE() << "accepted";
    } catch (const ToolError& e) {
      EXPECT_EQ(e.subject(), "n.json");
      // Only the beginning is compared, so the parser's own wording after "not valid JSON: " may
      // vary.
      EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
    }
  }
}

// A file of 1 TiB that exists only here: a small sound language file, then
// a chunk of an unknown kind whose payload runs to the end. Every read is
// counted.
class HugeSource : public ByteSource {
 public:
  // 2^40 bytes, computed in 64 bits because the shift would overflow an int.
  static constexpr std::int64_t kSize = std::int64_t{1} << 40;

  // Builds only the leading bytes; read() makes up the rest. The last chunk is left as a bare name
  // and length, with no payload stored.
  HugeSource() {
    using namespace kiv::test;
    Bytes head = concat({
        encode(
            chunk("lang", concat({countedString(u"de"),
                                  countedString(u"Deutsch"), absentString()}))),
        encode(nested("STMP", {chunk("data", table())})),
        ascii("pad "),
    });
    // What remains after the 16 bytes of "URESFILE" and its length, the chunks so far (the name
    // "pad " included) and the 8 bytes of this length field. If head were 100 bytes, the prefix
    // would take 16 + 100 + 8 = 124 and the payload 2^40 - 124, ending exactly at kSize. It must
    // be computed before the length is appended to head.
    const std::int64_t padLength =
        kSize - 16 - static_cast<std::int64_t>(head.size()) - 8;
    head = concat({head, i64le(padLength)});
    prefix_ = concat({ascii("URESFILE"), i64le(kSize - 16), head});
  }

  // The loaded table's payload, which the check keeps as the library does.
  static kiv::test::Bytes table() {
    return kiv::test::stringTable(
        {{0, u"File", u"Datei", std::nullopt, std::nullopt}});
  }

  std::int64_t size() override { return kSize; }
  void read(std::int64_t offset, std::uint8_t* out,
            std::size_t count) override {
    // A read past the end fails the test and returns at once, before it is counted or fills the
    // output.
    ASSERT_LE(offset + static_cast<std::int64_t>(count), kSize);
    bytesRead += count;
    for (std::size_t i = 0; i < count; ++i) {
      const std::int64_t at = offset + static_cast<std::int64_t>(i);
      // Offsets beyond the prefix lie in the payload of the last chunk and read as zeros.
      out[i] = at < static_cast<std::int64_t>(prefix_.size())
                   ? prefix_[static_cast<std::size_t>(at)]
                   : 0;
    }
  }

  std::uint64_t bytesRead = 0;

 private:
  kiv::test::Bytes prefix_;
};

TEST(StreamingCheckTest, AFileFarLargerThanMemoryIsCheckedByItsHeaders) {
  HugeSource source;
  CheckResult result = checkLangFile(source);
  EXPECT_TRUE(result.sound);
  EXPECT_TRUE(result.findings.empty());
  ASSERT_EQ(result.loadedRecords.size(), 1u);
  EXPECT_EQ(result.loadedRecords[0].local, u"Datei");
  // The payload of the unknown chunk is stepped over, not read: the check
  // reads no more than a window and the loaded table's payload.
  EXPECT_LE(source.bytesRead, 64u * 1024u + HugeSource::table().size());
}

TEST(StreamingCheckTest, TextAcrossWindowMovesIsReadWhole) {
  using namespace kiv::test;
  // A table of several windows, with strings that straddle their edges.
  std::vector<kiv::test::StringRecord> records;
  std::vector<std::u16string> ids;
  // Ids run from 3 to 99 units, because i % 97 sets the number of x's. The uneven lengths shift
  // where strings fall against a window edge, and together they come to 152,685 units, about 305
  // KB in UTF-16.
  for (int i = 0; i < 3000; ++i) {
    ids.push_back(u"id" +
                  std::u16string(static_cast<std::size_t>(i % 97), u'x') +
                  static_cast<char16_t>(u'a' + i % 26));
    records.push_back({static_cast<std::uint32_t>(i), ids.back(), u"v",
                       std::nullopt, std::nullopt});
  }
  CheckResult result = checkLangFileBytes(
      containerFile({nested("STMP", {chunk("data", stringTable(records))})}));
  EXPECT_TRUE(result.sound);
  ASSERT_EQ(result.loadedRecords.size(), ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Records are matched by position, so the check has to report them in table order. The first
    // wrong one ends the test instead of flooding the log.
    ASSERT_EQ(result.loadedRecords[i].id, ids[i]) << i;
  }
}

// The handler removes the file last named, and only while one is named.
TEST(SignalCleanupDeathTest,
     TheSignalRemovesTheNamedFileAndStillEndsTheProcess) {
  struct Case {
    const char* name;
    int signal;
    bool named;
    bool cleared;
  };
  const std::vector<Case> cases = {
      {"SIGINT", SIGINT, true, false},
      {"SIGTERM", SIGTERM, true, false},
      {"cleared", SIGTERM, true, true},
      {"never named", SIGINT, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kiv::test::TempDir temp;
    const auto file =
        temp.writeFile("t.kivLang.tmp-0123456789abcdef", kiv::test::ascii("x"));
    const WString wide = utf8ToWide(file.string());
    // The block runs in a child process, while the file is created and looked for in the parent.
    // The signal ends the child before the destructor of cleanup can run, so a removed file is the
    // handler's work. KilledBySignal also demands death by that very signal; a handler that called
    // exit would fail here.
    EXPECT_EXIT(
        {
          SignalCleanup cleanup;
          if (c.named) SignalCleanup::notice(wide.c_str(), nullptr);
          if (c.cleared) SignalCleanup::notice(nullptr, nullptr);
          std::raise(c.signal);
        },
        ::testing::KilledBySignal(c.signal), "");
    // The file survives if it was never named or if the name was withdrawn. For "SIGINT" this
    // gives false || false, so it must be gone; for "cleared" it gives false || true, so it must
    // remain.
    EXPECT_EQ(std::filesystem::exists(file), !c.named || c.cleared);
  }
}

}  // namespace
}  // namespace kiv::tool
