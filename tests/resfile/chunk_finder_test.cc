// SPDX-License-Identifier: MIT
// The chunk finder: the walk over chunks of one kind and its language and
// id filters.
#include "resfile/chunk_finder.h"

#include <gtest/gtest.h>

#include <string>

#include "lang_fixtures.h"
#include "resfile/chunk_ids.h"
#include "resfile/header_chunks.h"
#include "resfile/string_table.h"
#include "stream/root_container.h"
#include "support/temp_dir.h"

namespace kiv {
namespace {

using namespace test;

class ChunkFinderTest : public ::testing::Test {
 protected:
  // Each call writes a file of its own: an open file cannot be replaced on
  // every system.
  ChunkFinder open(const std::vector<Chunk>& chunks) {
    const std::string name = "f" + std::to_string(++files_) + ".kivLang";
    const auto path = widePath(dir_.writeFile(name, containerFile(chunks)));
    return ChunkFinder(Ref<ChunkContainer>(openContainerFile(path.c_str())));
  }

  // The names of the STMP chunks accepted by the filters, in file order. A
  // chunk's name is the text of its first "data" record's id.
  std::vector<std::u16string> accepted(ChunkFinder& finder,
                                       const char16_t* rsid,
                                       const char16_t* tag, std::int32_t mode) {
    std::vector<std::u16string> names;
    bool first = true;
    while (first ? finder.rewindAndFind(kStmpId, rsid, tag, mode)
                 : finder.findNext(kStmpId, rsid, tag, mode)) {
      first = false;
      ChunkFinder part = finder.finderForChunk();
      EXPECT_TRUE(part.rewindAndFind(kDataId, nullptr, nullptr, 0));
      Ref<ChunkStream> payload = part.openStream();
      StringTable table;
      table.loadData(*payload);
      names.push_back(table.find(u"name") ? table.find(u"name")->localString()
                                          : u"?");
    }
    return names;
  }

  TempDir dir_;
  int files_ = 0;
};

Chunk named(const std::u16string& name) {
  return dataChunk({{1, u"name", name, u"", std::nullopt}});
}

TEST_F(ChunkFinderTest, WalkWithoutFiltersVisitsEveryChunkOfTheKind) {
  ChunkFinder finder =
      open({langChunk(u"en"), stmp({named(u"one")}), cmntChunk(u"c"),
            stmp({named(u"two")}), dataWithIds(u"top", {u"x"}),
            stmp({named(u"three")})});
  EXPECT_EQ(accepted(finder, nullptr, nullptr, 0),
            (std::vector<std::u16string>{u"one", u"two", u"three"}));
  // At the end it stays at the end.
  EXPECT_FALSE(finder.findNext(kStmpId, nullptr, nullptr, 0));
  EXPECT_FALSE(finder.findNext(kStmpId, nullptr, nullptr, 0));
  // Other kinds, and a rewind that starts again.
  EXPECT_TRUE(finder.rewindAndFind(kCmntId, nullptr, nullptr, 0));
  EXPECT_FALSE(finder.findNext(kCmntId, nullptr, nullptr, 0));
  EXPECT_TRUE(finder.rewindAndFind(kDataId, nullptr, nullptr, 0));  // top level
  EXPECT_FALSE(finder.rewindAndFind(makeFourCC("stmp"), nullptr, nullptr, 0));
}

TEST_F(ChunkFinderTest, LanguageFilter) {
  ChunkFinder finder = open({
      stmp({langChunk(u"en-us"), named(u"en-us")}),
      stmp({langChunk(u"en"), named(u"en")}),
      stmp({rsidChunk(u"r"), langChunk(u"de"), langChunk(u"en-gb"),
            named(u"de+en-gb")}),
      stmp({named(u"none")}),
      // The language scan ends at "data": the "lang" after it is not seen.
      stmp({named(u"fr-after-data"), langChunk(u"fr")}),
      stmp({langChunk(u"EN"), named(u"EN")}),
  });
  struct Case {
    const char16_t* tag;
    std::int32_t mode;
    std::vector<std::u16string> names;
  };
  const Case cases[] = {
      {u"en", 2, {u"en-us", u"en", u"de+en-gb", u"none", u"fr-after-data"}},
      {u"en", 0, {u"en-us", u"en", u"de+en-gb", u"none", u"fr-after-data"}},
      {u"en", 6, {u"en", u"none", u"fr-after-data"}},
      {u"en-us", 2, {u"en-us", u"none", u"fr-after-data"}},
      {u"en-us", 4, {u"en-us", u"en", u"none", u"fr-after-data"}},
      {u"en-gb", 2, {u"de+en-gb", u"none", u"fr-after-data"}},
      {u"fr", 2, {u"none", u"fr-after-data"}},
      {u"EN", 2, {u"none", u"fr-after-data", u"EN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(
        std::string(c.tag, c.tag + std::char_traits<char16_t>::length(c.tag)) +
        " mode " + std::to_string(c.mode));
    EXPECT_EQ(accepted(finder, nullptr, c.tag, c.mode), c.names);
  }
}

TEST_F(ChunkFinderTest, IdFilter) {
  ChunkFinder finder = open({
      stmp({rsidChunk(u"Dialog.Main"), named(u"main")}),
      stmp({named(u"no-rsid")}),
      stmp({rsidChunk(std::nullopt), named(u"absent-rsid")}),
      stmp({rsidChunk(u"other"), rsidChunk(u"DIALOG.main"),
            named(u"second-rsid")}),
      stmp({rsidChunk(u"Ärger"), named(u"umlaut")}),
      stmp({langChunk(u"en"), rsidChunk(u"dialog.main"),
            named(u"rsid-after-lang")}),
  });
  struct Case {
    const char16_t* rsid;
    std::vector<std::u16string> names;
  };
  const Case cases[] = {
      {u"dialog.main", {u"main", u"second-rsid"}},
      {u"DIALOG.MAIN", {u"main", u"second-rsid"}},
      {u"dialog.mai", {}},
      {u"dialog.main.", {}},
      {u"", {}},  // an absent RSID equals no id, not even the empty one
      {u"Ärger", {u"umlaut"}},
      {u"äRGER", {}},  // only ASCII letters fold
      {u"äRger", {}},
      {u"ÄRGER", {u"umlaut"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(accepted(finder, c.rsid, nullptr, 0), c.names);
  }
}

TEST_F(ChunkFinderTest, BothFiltersAndTheOrderOfTests) {
  // The RSID payload is damaged: reading it fails. It stands before the
  // "lang" sub-chunk, which the language scan passes without reading.
  const Chunk damagedRsid = chunk("RSID", rawCountedString(1000, u"x"));
  ChunkFinder rejected =
      open({stmp({damagedRsid, langChunk(u"fr"), named(u"fr")})});
  // The language test fails, so the id test never reads the RSID.
  EXPECT_FALSE(rejected.rewindAndFind(kStmpId, u"x", u"en", 2));
  // Where the language test passes, the id test reads it and fails.
  EXPECT_THROW(rejected.rewindAndFind(kStmpId, u"x", u"fr", 2), std::exception);

  ChunkFinder finder = open({
      stmp({rsidChunk(u"a"), langChunk(u"de"), named(u"a-de")}),
      stmp({rsidChunk(u"b"), langChunk(u"de"), named(u"b-de")}),
      stmp({rsidChunk(u"a"), langChunk(u"fr"), named(u"a-fr")}),
      stmp({rsidChunk(u"A"), named(u"A-none")}),
  });
  EXPECT_EQ(accepted(finder, u"a", u"de", 2),
            (std::vector<std::u16string>{u"a-de", u"A-none"}));
  EXPECT_EQ(accepted(finder, u"b", u"fr", 2), (std::vector<std::u16string>{}));
}

TEST_F(ChunkFinderTest, FilterTestsOnContent) {
  ChunkFinder finder =
      open({stmp({rsidChunk(u"id1"), langChunk(u"de-at"), named(u"x")})});
  ASSERT_TRUE(finder.rewindAndFind(kStmpId, nullptr, nullptr, 0));
  ChunkFinder content = finder.finderForChunk();
  EXPECT_TRUE(content.matchesLang(nullptr, 0));
  EXPECT_TRUE(content.matchesLang(u"de", 2));
  EXPECT_FALSE(content.matchesLang(u"de-ch", 2));
  EXPECT_TRUE(content.matchesLang(u"de-ch", 1));
  EXPECT_TRUE(content.matchesRsid(nullptr));
  EXPECT_TRUE(content.matchesRsid(u"ID1"));
  EXPECT_FALSE(content.matchesRsid(u"id2"));
  // The tests rewind first: the order of calls does not matter.
  EXPECT_TRUE(content.matchesLang(u"de-at", 6));
  // The outer cursor is untouched by the walk of the content.
  EXPECT_EQ(finder.container().chunkId(), kStmpId);
}

TEST_F(ChunkFinderTest, DamagedChunkFailsFilterTest) {
  ChunkFinder finder = open({stmp({chunk("lang", rawCountedString(50, u"en"))}),
                             stmp({named(u"after")})});
  EXPECT_THROW(finder.rewindAndFind(kStmpId, nullptr, u"en", 2),
               std::exception);
  // Without filters the content is not read.
  EXPECT_TRUE(finder.rewindAndFind(kStmpId, nullptr, nullptr, 0));
}

TEST(AsciiCaseBlindTest, FoldsOnlyAsciiLetters) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool equal;
  };
  const Case cases[] = {
      {u"", u"", true},       {u"abc", u"ABC", true}, {u"aZ", u"Az", true},
      {u"ab", u"abc", false}, {u"abc", u"ab", false}, {u"@", u"`", false},
      {u"[", u"{", false},    {u"é", u"É", false},    {u"ß", u"ss", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equalsAsciiCaseBlind(c.a, c.b), c.equal);
    EXPECT_EQ(equalsAsciiCaseBlind(c.b, c.a), c.equal);
  }
}

}  // namespace
}  // namespace kiv
