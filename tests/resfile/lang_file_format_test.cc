// SPDX-License-Identifier: MIT
// The format's shared facts: the signature the writer puts and the loader
// asks for, the plural record's parts, and which string table the loader
// takes, each held against what the library itself does.
#include "resfile/lang_file_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resfile/lang_file_writer.h"
#include "resfile/resource_file.h"
#include "support/temp_dir.h"

namespace kiv {
namespace {

using test::TempDir;
using test::widePath;

// Holds the format helpers to what the library does: writeLangFile's output must pass
// hasLangFileSignature, splitAtZeros and joinAtZeros must undo each other, and loadedTable must
// pick the part whose records ResourceFile really finds. The table test writes real files in a
// temporary directory, so the helper's answer and the loader's come from the same content.
TEST(LangFileSignatureTest, TheWriterPutsItAndOneChangedByteLosesIt) {
  TempDir dir;
  const auto path = dir.path() / "a.kivLang";
  writeLangFile(widePath(path).c_str(), LangFileContent{});
  test::Bytes bytes = test::readFileBytes(path);
  // The signature check takes a bare pointer and no length, so the size is settled first, and a
  // short file stops the test here.
  ASSERT_GE(bytes.size(), static_cast<std::size_t>(kFileHeaderSize));
  EXPECT_TRUE(hasLangFileSignature(bytes.data()));
  for (int i = 0; i < kSignatureSize; ++i) {
    SCOPED_TRACE(i);
    test::Bytes changed = bytes;
    changed[i] ^= 0x20;  // the same letter in the other case
    EXPECT_FALSE(hasLangFileSignature(changed.data()));
  }
}

// Text with n zero units has n + 1 parts, so "a", 0, 0, "c" gives three with an empty one in the
// middle, and empty text still gives one. Literals that hold a zero unit pass their length,
// because a string built from the pointer alone would end at the first zero.
TEST(PluralPartsTest, SplitAndJoinAreInverse) {
  struct Case {
    const char* label;
    std::u16string text;
    std::vector<std::u16string> parts;
  };
  const Case cases[] = {
      {"ordinary text", u"File", {u"File"}},
      {"empty text", u"", {u""}},
      {"msgid and msgid_plural",
       std::u16string(u"%d file\0%d files", 16),
       {u"%d file", u"%d files"}},
      {"three forms, one empty",
       std::u16string(u"a\0\0c", 4),
       {u"a", u"", u"c"}},
      {"a zero unit at the end", std::u16string(u"a\0", 2), {u"a", u""}},
      {"only a zero unit", std::u16string(1, u'\0'), {u"", u""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(splitAtZeros(c.text), c.parts);
    EXPECT_EQ(joinAtZeros(c.parts), c.text);
    EXPECT_EQ(partCountOf(c.text.data(), c.text.size()), c.parts.size());
    EXPECT_EQ(isPluralDefault(c.text), c.parts.size() > 1);
  }
}

TEST(PluralPartsTest, UtfEightTextSplitsTheSameWay) {
  const std::string text("Datei\0Dateien", 13);
  EXPECT_EQ(splitAtZeros(text), (std::vector<std::string>{"Datei", "Dateien"}));
  EXPECT_EQ(joinAtZeros(splitAtZeros(text)), text);
}

// A part whose records carry the id `id` (with data), or no data at all.
StringTablePart partWith(const char16_t* id, bool hasData = true) {
  StringTablePart part;
  part.hasData = hasData;
  // With hasData false the id is not touched, so a caller may pass null for it.
  if (hasData) {
    StringRecord record;
    record.id.assign(id);
    record.localString.assign(id);
    part.records.push_back(record);
  }
  return part;
}

TEST(LoadedTableTest, TheLoaderFindsTheRecordsOfTheTableNamed) {
  struct Case {
    const char* label;
    std::vector<StringTablePart> tables;
    const char16_t* loadedId;  // null: no table loads
  };
  const Case cases[] = {
      {"no table", {}, nullptr},
      {"one table", {partWith(u"a")}, u"a"},
      {"the last of two", {partWith(u"a"), partWith(u"b")}, u"b"},
      {"a last one without data is passed over",
       {partWith(u"a"), partWith(u"b"), partWith(nullptr, false)},
       u"b"},
      {"none with data", {partWith(nullptr, false)}, nullptr},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LangFileContent content;
    content.tables = c.tables;
    // The helper's choice is made from the content in memory, before the loader sees the file.
    const StringTablePart* loaded = loadedTable(content);
    ASSERT_EQ(loaded == nullptr, c.loadedId == nullptr);
    const auto path = dir.path() / "t.kivLang";
    writeLangFile(widePath(path).c_str(), content);
    ResourceFile file;
    file.load(widePath(path).c_str());
    // Both ids are probed so that a part passed over is checked too: with parts "a" and "b", "b"
    // must be found and "a" must not.
    for (const char16_t* id : {u"a", u"b"}) {
      const bool inLoaded = loaded != nullptr && !loaded->records.empty() &&
                            std::u16string(loaded->records[0].id.text()) == id;
      EXPECT_EQ(file.getStringTable().find(id) != nullptr, inLoaded)
          << (id[0] == u'a' ? "a" : "b");
    }
  }
}

}  // namespace
}  // namespace kiv
