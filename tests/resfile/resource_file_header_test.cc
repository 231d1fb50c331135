// SPDX-License-Identifier: MIT
// The header read: which "lang", "apid" and "cmnt" chunks a file's header
// is taken from, the getters, and the files whose header cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang_fixtures.h"
#include "resfile/resource_file.h"
#include "support/temp_dir.h"

namespace kiv {
namespace {

using namespace test;

// Writes a container of `chunks` as dir/name; answers its path.
std::u16string writeChunks(TempDir& dir, const char* name,
                           const std::vector<Chunk>& chunks) {
  return widePath(dir.writeFile(name, containerFile(chunks)));
}

// One file layout and what the getters must answer for it. An expected empty text stands for a
// missing chunk, an absent string and an empty one alike, as the getters do not tell them apart.
struct HeaderCase {
  const char* name;
  std::vector<Chunk> chunks;
  std::u16string tag, langName, subLangName, appId, comment;
};

TEST(ResourceFileHeaderTest, LayoutsAndGetters) {
  // The rows fix two search rules. "lang" counts only as the first chunk, with "RSID" chunks
  // before it passed over; a "cmnt" or an unknown chunk in front means no language, and the read
  // still succeeds. "apid" and "cmnt" are taken from anywhere at the top level, the first of each
  // kind winning, even behind "STMP" and "data".
  const HeaderCase cases[] = {
      {"canonical order",
       {langChunk(u"de-de", u"Deutsch", u"Deutschland"), apidChunk(u"app"),
        cmntChunk(u"hello")},
       u"de-de",
       u"Deutsch",
       u"Deutschland",
       u"app",
       u"hello"},
      {"cmnt before lang: no language",
       {cmntChunk(u"first"), langChunk(u"de"), apidChunk(u"app")},
       u"",
       u"",
       u"",
       u"app",
       u"first"},
      {"RSID before lang is passed over",
       {rsidChunk(u"x"), rsidChunk(u"y"),
        langChunk(u"fr", u"Français", u"France")},
       u"fr",
       u"Français",
       u"France",
       u"",
       u""},
      {"unknown chunk before lang: no language",
       {chunk("xxxx", {1, 2, 3}), langChunk(u"fr"), cmntChunk(u"c")},
       u"",
       u"",
       u"",
       u"",
       u"c"},
      {"duplicates: the first of each kind",
       {langChunk(u"en", u"English", u"A"), langChunk(u"de", u"Deutsch", u"B"),
        apidChunk(u"app1"), cmntChunk(u"c1"), apidChunk(u"app2"),
        cmntChunk(u"c2")},
       u"en",
       u"English",
       u"A",
       u"app1",
       u"c1"},
      {"apid and cmnt after the STMP chunks",
       {langChunk(u"en"), stmp({dataWithIds(u"en", {u"a"})}),
        chunk("data", stringTable({})), cmntChunk(u"late"),
        apidChunk(u"late.app")},
       u"en",
       u"Name",
       u"Sub",
       u"late.app",
       u"late"},
      {"counts 0 and 1 both give the empty string",
       {langChunk(u"it", std::nullopt, u""), apidChunk(std::nullopt),
        cmntChunk(u"")},
       u"it",
       u"",
       u"",
       u"",
       u""},
      {"absent tag text: the tag of the empty text",
       {langChunk(std::nullopt, u"Nameless", u"Nowhere")},
       u"",
       u"Nameless",
       u"Nowhere",
       u"",
       u""},
      {"count 3 with units d e x reads de",
       {chunk("lang", concat({rawCountedString(3, u"dex"),
                              rawCountedString(3, u"dex"), absentString()}))},
       u"de",
       u"de",
       u"",
       u"",
       u""},
      {"no header chunks at all", {}, u"", u"", u"", u"", u""},
      {"lang nested in STMP is not the file's",
       {stmp({langChunk(u"de"), dataWithIds(u"de", {u"a"})})},
       u"",
       u"",
       u"",
       u"",
       u""},
  };
  TempDir dir;
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each row, so no text can be left over from the row before.
    ResourceFile file;
    // The path is a temporary that lives to the end of this statement, long enough for the call.
    file.openHeader(writeChunks(dir, "case.kivLang", c.chunks).c_str());
    EXPECT_EQ(std::u16string(file.getLangTag().getText()), c.tag);
    EXPECT_EQ(std::u16string(file.getNativeLangName()), c.langName);
    EXPECT_EQ(std::u16string(file.getNativeSubLangName()), c.subLangName);
    EXPECT_EQ(std::u16string(file.getAppId()), c.appId);
    EXPECT_EQ(std::u16string(file.getComment()), c.comment);
    EXPECT_EQ(file.getStringTable().count(), 0);  // openHeader reads no table
  }
}

TEST(ResourceFileHeaderTest, KeepsAbsentApartFromEmptyInRecords) {
  TempDir dir;
  // std::nullopt is written as count 0 and u"" as count 1, a terminator alone; there is no "cmnt"
  // chunk at all.
  const auto path = widePath(dir.writeFile(
      "f.kivLang", containerFile({langChunk(u"en", std::nullopt, u""),
                                  apidChunk(u"app", std::nullopt)})));
  ResourceFile file;
  file.openHeader(path.c_str());
  EXPECT_TRUE(file.langChunk().nativeLangName.isAbsent());
  EXPECT_FALSE(file.langChunk().nativeSubLangName.isAbsent());
  EXPECT_TRUE(file.appIdChunk().appExtra.isAbsent());
  // With no "cmnt" chunk to read, the record is absent and not merely empty.
  EXPECT_TRUE(file.commentChunk().comment.isAbsent());
  // The getters still never give null.
  EXPECT_NE(file.getNativeLangName(), nullptr);
  EXPECT_NE(file.getComment(), nullptr);
}

TEST(ResourceFileHeaderTest, SecondOpenReplacesWholeHeader) {
  TempDir dir;
  const auto first = widePath(dir.writeFile(
      "a.kivLang", containerFile({langChunk(u"de", u"Deutsch"),
                                  apidChunk(u"app"), cmntChunk(u"comment")})));
  // Holds only a "lang" chunk, so no "apid" or "cmnt" can overwrite the first file's; only a reset
  // clears them.
  const auto second = widePath(dir.writeFile(
      "b.kivLang", containerFile({langChunk(u"fr", u"Français")})));
  ResourceFile file;
  file.openHeader(first.c_str());
  file.openHeader(second.c_str());
  EXPECT_EQ(std::u16string(file.getLangTag().getText()), u"fr");
  EXPECT_EQ(std::u16string(file.getNativeLangName()), u"Français");
  // Records reset before each read: nothing of the first file is left.
  EXPECT_EQ(std::u16string(file.getAppId()), u"");
  EXPECT_EQ(std::u16string(file.getComment()), u"");
}

TEST(ResourceFileHeaderTest, RejectedFilesKeepPreviousHeader) {
  const Bytes good = containerFile({langChunk(u"en")});
  // Tag and app id differ from the good file's, so a header taken from a file with a wrong
  // signature would show below.
  const std::vector<Chunk> header = {langChunk(u"de"), apidChunk(u"other")};
  struct Case {
    const char* name;
    // Raw bytes, since some rows are too short to be a container.
    Bytes bytes;
  };
  // The signature alone is not enough: a container without chunks opens in LayoutsAndGetters, but
  // the bare 8 bytes, or those and 2 bytes of the length field, must fail.
  const Case cases[] = {
      {"lower-case signature", containerFile(header, "uresfile")},
      {"other signature", containerFile(header, "URESFIL")},
      {"empty file", {}},
      {"shorter than the signature", ascii("URESF")},
      {"signature only", ascii("URESFILE")},
      {"header cut in the length field", concat({ascii("URESFILE"), {0, 0}})},
  };
  TempDir dir;
  const auto goodPath = widePath(dir.writeFile("good.kivLang", good));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = widePath(dir.writeFile("bad.kivLang", c.bytes));
    ResourceFile file;
    // Gives the object a header to lose. The throw must come before any record is reset, unlike
    // damage met further on, which leaves the record being read empty.
    file.openHeader(goodPath.c_str());
    EXPECT_THROW(file.openHeader(path.c_str()), std::exception);
    EXPECT_EQ(std::u16string(file.getLangTag().getText()), u"en");
    EXPECT_EQ(std::u16string(file.getAppId()), u"");
  }
}

// Damage met while the header is read leaves each record as the rules
// read it: "lang" first, then "apid", then "cmnt", each reset only when its
// own search starts, so the records whose search did not start keep the
// previous file's, whatever the damaged file holds before the damage.
TEST(ResourceFileHeaderTest, DamageLeavesTheRecordsReadBeforeIt) {
  struct Case {
    const char* name;
    std::vector<Chunk> chunks;
    std::u16string tag, appId, comment;
  };
  // A negative length gives no way on to the next chunk, so a search that reaches this one fails,
  // while a search that found its chunk earlier does not meet it.
  const Chunk broken = chunk("xxxx", {}).withLength(-5);
  // The damaged strings below claim 20 units and hold one or two. These bytes let such a read run
  // into a following chunk instead of straight into the end of the file.
  const Chunk padding = chunk("xxxx", ascii("padding padding padding"));
  // In the second row the "apid" search resets its record, steps over the "cmnt" and fails at the
  // broken chunk; the "cmnt" search never starts, so "old comment" stays although a new one lies
  // before the damage. In the fifth row the "apid" search steps over the damaged "cmnt" without
  // reading its string and finds "new.app"; only then does the "cmnt" search fail, its record
  // already empty. In the last row the broken chunk stops the "apid" search first.
  const Case cases[] = {
      {"lang payload damaged",
       {chunk("lang", rawCountedString(20, u"en")), padding},
       u"",
       u"old.app",
       u"old comment"},
      {"broken chunk before any apid, a cmnt before it",
       {langChunk(u"de"), cmntChunk(u"new comment"), broken},
       u"de",
       u"",
       u"old comment"},
      {"broken chunk after the apid, before any cmnt",
       {langChunk(u"de"), apidChunk(u"new.app"), broken},
       u"de",
       u"new.app",
       u""},
      {"apid payload damaged, a cmnt before it",
       {langChunk(u"de"), cmntChunk(u"new comment"),
        chunk("apid", rawCountedString(20, u"a")), padding},
       u"de",
       u"",
       u"old comment"},
      {"cmnt payload damaged, the apid after it",
       {langChunk(u"de"), chunk("cmnt", rawCountedString(20, u"c")), padding,
        apidChunk(u"new.app")},
       u"de",
       u"new.app",
       u""},
      {"cmnt payload damaged, a broken chunk before the apid",
       {langChunk(u"de"), chunk("cmnt", rawCountedString(20, u"c")), padding,
        broken, apidChunk(u"new.app")},
       u"de",
       u"",
       u"old comment"},
  };
  TempDir dir;
  // These texts differ from those in the rows, so each result tells what happened: an old text
  // means the search did not start, an empty one that it started and failed, a new one that it
  // finished.
  const auto oldPath = widePath(dir.writeFile(
      "old.kivLang", containerFile({langChunk(u"en"), apidChunk(u"old.app"),
                                    cmntChunk(u"old comment")})));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = writeChunks(dir, "bad.kivLang", c.chunks);
    ResourceFile file;
    file.openHeader(oldPath.c_str());
    // The exception ends here so that the records can be looked at after it; a damaged read is not
    // rolled back.
    EXPECT_THROW(file.openHeader(path.c_str()), std::exception);
    EXPECT_EQ(std::u16string(file.getLangTag().getText()), c.tag);
    EXPECT_EQ(std::u16string(file.getAppId()), c.appId);
    EXPECT_EQ(std::u16string(file.getComment()), c.comment);
  }
}

TEST(ResourceFileHeaderTest, MissingFileFails) {
  TempDir dir;
  ResourceFile file;
  // The directory exists and the file does not.
  const auto path = widePath(dir.path() / "missing.kivLang");
  EXPECT_THROW(file.openHeader(path.c_str()), std::exception);
  EXPECT_THROW(file.load(path.c_str()), std::exception);
}

TEST(ResourceFileHeaderTest, DamagedHeaderChunksFail) {
  struct Case {
    const char* name;
    std::vector<Chunk> chunks;
  };
  // The large counts are ones whose sizes do not fit 32 bits: 2^31 units are 2^32 bytes, which is
  // 0 in 32 bits, and 2^32-1 plus one wraps to 0 as well. A "lang" payload needs three counted
  // strings; a third that is missing is damage, while one with count 0 is just absent.
  const Case cases[] = {
      // The units would run into the next chunk, which the file holds.
      {"lang string past its payload",
       {chunk("lang", concat({rawCountedString(20, u"en")})),
        cmntChunk(u"padding padding padding")}},
      {"cmnt string past its payload",
       {langChunk(u"en"), chunk("cmnt", rawCountedString(8, u"ab")),
        apidChunk(u"padding padding padding")}},
      {"count of 2^31", {chunk("lang", rawCountedString(0x80000000u, u"en"))}},
      {"count of 2^32-1",
       {apidChunk(u"a"), chunk("cmnt", rawCountedString(0xFFFFFFFFu, u""))}},
      {"lang payload ends after two strings",
       {chunk("lang", concat({countedString(u"en"), countedString(u"x")}))}},
      // The third count would be read from the next chunk's header.
      {"lang payload ends after two strings, chunks follow",
       {chunk("lang", concat({countedString(u"en"), countedString(u"x")})),
        chunk("xxxx", {}), cmntChunk(u"c")}},
      {"negative chunk length",
       {langChunk(u"en").withLength(-5), cmntChunk(u"c")}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path =
        widePath(dir.writeFile("bad.kivLang", containerFile(c.chunks)));
    // Taken after the file is written and before it is opened, so a handle kept by either failed
    // read would raise the later count.
    const int before = openDescriptorCount();
    ResourceFile file;
    EXPECT_THROW(file.openHeader(path.c_str()), std::exception);
    // Runs on the object whose openHeader has just failed, and must meet the same damage.
    EXPECT_THROW(file.load(path.c_str()), std::exception);
    // A negative count is no count, and the comparison is skipped. The object is still alive at
    // this point, so its destructor cannot have closed anything: a failed read has to give up its
    // handle before the exception leaves it.
    if (before >= 0) {
      EXPECT_EQ(openDescriptorCount(), before);
    }
  }
}

}  // namespace
}  // namespace kiv
