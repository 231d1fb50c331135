// SPDX-License-Identifier: MIT
// The full load: which "data" payload ends up in the table, and what a
// failed load leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lang_fixtures.h"
#include "resfile/resource_file.h"
#include "support/temp_dir.h"

namespace kiv {
namespace {

using namespace test;

// The tag part of the local string of `id` ("<tag>:<id>"), or "-" when the
// table does not hold the id.
std::u16string sourceOf(const ResourceFile& file, const char16_t* id) {
  const StringEntry* e = file.getStringTable().find(id);
  if (!e) return u"-";
  const std::u16string local(e->localString());
  return local.substr(0, local.find(u':'));
}

class ResourceFileLoadTest : public ::testing::Test {
 protected:
  std::u16string write(const std::string& name,
                       const std::vector<Chunk>& chunks) {
    return widePath(dir_.writeFile(name, containerFile(chunks)));
  }
  std::u16string writeBytes(const std::string& name, const Bytes& bytes) {
    return widePath(dir_.writeFile(name, bytes));
  }
  // A ResourceFile holding the header "en" and the records "a", "b" of the
  // "old" payload.
  void loadPrevious(ResourceFile& file) {
    file.load(
        write("previous.kivLang", {langChunk(u"en"), apidChunk(u"app"),
                                   stmp({dataWithIds(u"old", {u"a", u"b"})})})
            .c_str());
    ASSERT_EQ(sourceOf(file, u"a"), u"old");
  }

  TempDir dir_;
};

TEST_F(ResourceFileLoadTest, WhichPayloadIsLoaded) {
  struct Case {
    const char* name;
    std::vector<Chunk> content;  // after a "lang" chunk "xx"
    std::u16string a;            // source of id "a" afterwards ("-": none)
    int count;
  };
  const Case cases[] = {
      {"two STMP: the second wins",
       {stmp({dataWithIds(u"first", {u"a", u"b", u"c"})}),
        stmp({dataWithIds(u"second", {u"a"})})},
       u"second",
       1},
      {"two data in one STMP: the first",
       {stmp({dataWithIds(u"first", {u"a"}),
              dataWithIds(u"second", {u"a", u"b"})})},
       u"first",
       1},
      {"STMP without data is passed over",
       {stmp({dataWithIds(u"first", {u"a"})}),
        stmp({rsidChunk(u"r"), langChunk(u"de")})},
       u"first",
       1},
      {"top-level data is never loaded",
       {dataWithIds(u"top", {u"a"}),
        stmp({dataWithIds(u"inner", {u"a", u"z"})}),
        dataWithIds(u"top2", {u"a"})},
       u"inner",
       2},
      {"data after RSID, lang and other sub-chunks",
       {stmp({rsidChunk(u"r"), langChunk(u"de"), chunk("xxxx", {1, 2, 3, 4}),
              chunk("DATA", stringTable({})), dataWithIds(u"found", {u"a"})})},
       u"found",
       1},
      {"empty data payload in the last STMP empties the table",
       {stmp({dataWithIds(u"first", {u"a"})}), stmp({dataChunk({})})},
       u"-",
       0},
      {"nested STMP inside STMP is not visited",
       {stmp({stmp({dataWithIds(u"deep", {u"a"})})}),
        stmp({dataWithIds(u"flat", {u"a"})})},
       u"flat",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Chunk> chunks = {langChunk(u"xx")};
    chunks.insert(chunks.end(), c.content.begin(), c.content.end());
    ResourceFile file;
    file.load(write("case.kivLang", chunks).c_str());
    EXPECT_EQ(std::u16string(file.getLangTag().getText()), u"xx");
    EXPECT_EQ(sourceOf(file, u"a"), c.a);
    EXPECT_EQ(file.getStringTable().count(), c.count);
  }
}

TEST_F(ResourceFileLoadTest, NoPayloadLeavesTableAsItWas) {
  struct Case {
    const char* name;
    std::vector<Chunk> chunks;
  };
  const Case cases[] = {
      {"no STMP", {langChunk(u"de"), cmntChunk(u"c")}},
      {"STMP without data",
       {langChunk(u"de"), stmp({rsidChunk(u"x")}), stmp({})}},
      {"only top-level data", {langChunk(u"de"), dataWithIds(u"top", {u"a"})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResourceFile file;
    loadPrevious(file);
    file.load(write("case.kivLang", c.chunks).c_str());
    EXPECT_EQ(std::u16string(file.getLangTag().getText()), u"de");
    EXPECT_EQ(std::u16string(file.getAppId()), u"");  // header re-read
    EXPECT_EQ(sourceOf(file, u"a"), u"old");
    EXPECT_EQ(file.getStringTable().count(), 2);
  }
}

TEST_F(ResourceFileLoadTest, FailedSignatureChangesNothing) {
  ResourceFile file;
  loadPrevious(file);
  const auto path = writeBytes(
      "bad.kivLang",
      containerFile({langChunk(u"de"), stmp({dataWithIds(u"new", {u"a"})})},
                    "URESFILX"));
  EXPECT_THROW(file.load(path.c_str()), std::exception);
  EXPECT_EQ(std::u16string(file.getLangTag().getText()), u"en");
  EXPECT_EQ(std::u16string(file.getAppId()), u"app");
  EXPECT_EQ(sourceOf(file, u"a"), u"old");
}

TEST_F(ResourceFileLoadTest, FailedLoadLeftovers) {
  // A payload of three records, the third cut short by the end of the file.
  const Bytes cutPayload = [] {
    Bytes b = stringTable({{1, u"a", u"cut:a", u"", std::nullopt},
                           {2, u"b", u"cut:b", u"", std::nullopt},
                           {3, u"c", u"cut:c", u"", std::nullopt}});
    b.resize(b.size() - 6);
    return b;
  }();
  const Bytes goodStart =
      encode({langChunk(u"de"), apidChunk(u"x"), cmntChunk(u"c"),
              stmp({dataWithIds(u"first", {u"a", u"b"})})});
  struct Case {
    const char* name;
    Bytes file;
    std::u16string tag;   // header afterwards
    std::u16string a, b;  // sources of "a" and "b" afterwards
    int count;
  };
  const Case cases[] = {
      {"failure in the header: table untouched",
       containerFile({langChunk(u"de"),
                      chunk("cmnt", rawCountedString(100, u"x")),
                      stmp({dataWithIds(u"new", {u"a"})})}),
       u"de", u"old", u"old", 2},
      {"failure inside the last payload: its complete records",
       // The data chunk claims its real length, the file ends early.
       containerFile(
           {langChunk(u"de"), stmp({dataWithIds(u"first", {u"a"})}),
            stmp({chunk("data", cutPayload)
                      .withLength(static_cast<std::int64_t>(cutPayload.size()) +
                                  6)})
                .withLength(static_cast<std::int64_t>(cutPayload.size()) +
                            18)}),
       u"de", u"cut", u"cut", 2},
      {"failure between payloads: the last payload completed",
       // The content claims a further chunk that the file does not hold.
       // "apid" and "cmnt" come first, so the header's scans stop before
       // the damage and only the walk over the "STMP" chunks meets it.
       concat({containerFileFromContent(
                   goodStart, "URESFILE",
                   static_cast<std::int64_t>(goodStart.size()) + 100),
               ascii("STMP")}),
       u"de", u"first", u"first", 2},
      {"negative STMP length after a payload",
       containerFile({langChunk(u"de"), apidChunk(u"x"), cmntChunk(u"c"),
                      stmp({dataWithIds(u"first", {u"a"})}),
                      stmp({dataWithIds(u"never", {u"a"})}).withLength(-40),
                      stmp({dataWithIds(u"never2", {u"a"})})}),
       u"de", u"first", u"-", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = writeBytes("case.kivLang", c.file);
    const int before = openDescriptorCount();
    ResourceFile file;
    loadPrevious(file);
    EXPECT_THROW(file.load(path.c_str()), std::exception);
    if (before >= 0) {
      EXPECT_EQ(openDescriptorCount(), before);
    }
    // Windows refuses to delete a file that is still open.
    EXPECT_TRUE(std::filesystem::remove(std::filesystem::path(path)));
    EXPECT_EQ(std::u16string(file.getLangTag().getText()), c.tag);
    EXPECT_EQ(sourceOf(file, u"a"), c.a);
    EXPECT_EQ(sourceOf(file, u"b"), c.b);
    EXPECT_EQ(file.getStringTable().count(), c.count);
  }
}

TEST_F(ResourceFileLoadTest, LoadAfterHeaderOnlyOpen) {
  ResourceFile file;
  const auto path =
      write("f.kivLang", {langChunk(u"pt-br", u"Português", u"Brasil"),
                          stmp({dataWithIds(u"pt", {u"a", u"b"})})});
  file.openHeader(path.c_str());
  EXPECT_EQ(file.getStringTable().count(), 0);
  file.load(path.c_str());
  EXPECT_EQ(std::u16string(file.getNativeSubLangName()), u"Brasil");
  EXPECT_EQ(sourceOf(file, u"b"), u"pt");
  // Closed after the load; the strings stay in memory.
  EXPECT_TRUE(std::filesystem::remove(std::filesystem::path(path)));
  EXPECT_EQ(sourceOf(file, u"a"), u"pt");
}

}  // namespace
}  // namespace kiv
