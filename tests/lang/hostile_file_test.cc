// SPDX-License-Identifier: MIT
// Language files that lie about their lengths and counts so that a read
// runs past what the file holds: the scan leaves them out or, when only the
// string table lies, the selection fails; never a crash, a hang or a file
// left open.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host_api.h"
#include "lang_test_files.h"
#include "support/fixture_builder.h"

namespace kiv::test {
namespace {

using test::Bytes;
using test::chunk;
using test::concat;
using test::containerFile;
using test::countedString;
using test::nested;
using test::rawCountedString;

// The three strings are the tag, a fixed native name and an empty third one. Cases below put a
// false length such as 6 or -5 on the finished chunk with withLength; the strings inside stay well
// formed.
test::Chunk langChunk(const std::u16string& tag) {
  return chunk("lang", concat({countedString(tag), countedString(u"Native"),
                               countedString(u"")}));
}

// The table is built from one record whatever countOverride says: tableChunk(1000000) claims a
// million records over the bytes of one, so a reader that believes the count runs off the end.
test::Chunk tableChunk(std::optional<std::uint32_t> countOverride = {}) {
  return nested(
      "STMP",
      {chunk("data",
             test::stringTable({{1, u"id", u"local", u"default", std::nullopt}},
                               countOverride))});
}

// Built from the iterator range because the files hold zero bytes, at which a string made from a
// character pointer would end.
std::string asString(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(HostileFileTest, LyingHeadersAreLeftOut) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"huge_count",
       containerFile(
           {chunk("lang", concat({rawCountedString(0x7FFFFFFF, u"de")}))})},
      {"count_past_end",
       containerFile({chunk("lang", concat({rawCountedString(40, u"de")}))})},
      {"lang_shorter_than_strings",
       containerFile({langChunk(u"de").withLength(6)})},
      {"lang_negative_length",
       containerFile({langChunk(u"de").withLength(-5)})},
      {"content_longer_than_file",
       containerFile({langChunk(u"de")}, "URESFILE", 100000)},
      {"signature_only", test::ascii("URESFILE")},
  };
  TestDir dir;
  // The one intact file: a count of 1 with the tag en shows that the scan skipped the damaged
  // files and did not give up at one of them.
  dir.writeLang("good.kivLang", langContent(u"en"));
  for (const Case& c : cases) {
    dir.writeBytes(std::string(c.name) + ".kivLang", asString(c.bytes));
  }
  // Taken after the files are written, so only the scan lies between the two counts. A negative
  // count skips the comparison.
  const int openBefore = openDescriptorCount();
  Manager man = createManager(dir.wide());
  if (openBefore >= 0) {
    EXPECT_EQ(openDescriptorCount(), openBefore);
  }
  ASSERT_EQ(kivLangMan_getLangCount(man.get()), 1);
  EXPECT_EQ(WString(W(kivLangMan_getLangID(man.get(), 0))), u"en");
  for (const Case& c : cases) {
    // The overload with an error code reports a failure instead of throwing, so each file is
    // tried. On Windows a file held open without delete sharing cannot be removed, which makes
    // this a second check for open files.
    std::error_code error;
    EXPECT_TRUE(std::filesystem::remove(
        dir.path() / (std::string(c.name) + ".kivLang"), error))
        << c.name << ": " << error.message();
  }
}

TEST(HostileFileTest, LyingStringTablesFailTheSelection) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"record_count", containerFile({langChunk(u"de"), tableChunk(1000000)})},
      {"record_count_max",
       containerFile({langChunk(u"de"), tableChunk(0xFFFFFFFFu)})},
      {"data_shorter_than_records",
       containerFile({langChunk(u"de"),
                      nested("STMP", {chunk("data", test::stringTable(
                                                        {{1, u"id", u"l", u"d",
                                                          std::nullopt}}))
                                          .withLength(10)})})},
  };
  for (const Case& c : cases) {
    TestDir dir;
    dir.writeBytes("x.kivLang", asString(c.bytes));
    Manager man = createManager(dir.wide());
    // The header alone reads, so the scan lists the file.
    ASSERT_EQ(kivLangMan_getLangCount(man.get()), 1) << c.name;
    // Counted with the manager already alive, so the comparison covers the failed load alone.
    const int openBefore = openDescriptorCount();
    EXPECT_EQ(kivLangMan_setCurrentLang(man.get(), 0), 0) << c.name;
    if (openBefore >= 0) {
      EXPECT_EQ(openDescriptorCount(), openBefore) << c.name;
    }
    // A failed load still moves the index from -1 to 0, so the return value of setCurrentLang, not
    // getCurrentLang, tells whether the strings were loaded.
    EXPECT_EQ(kivLangMan_getCurrentLang(man.get()), 0) << c.name;
    std::error_code error;
    EXPECT_TRUE(std::filesystem::remove(dir.path() / "x.kivLang", error))
        << c.name << ": " << error.message();
  }
}

}  // namespace
}  // namespace kiv::test
