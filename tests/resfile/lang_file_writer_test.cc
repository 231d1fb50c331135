// SPDX-License-Identifier: MIT
// The language-file writer and the content reader: round trips through the
// loader and the reader, the exact bytes, and writes that fail.
#include "resfile/lang_file_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lang_fixtures.h"
#include "resfile/lang_file_reader.h"
#include "resfile/resource_file.h"
#include "support/temp_dir.h"

namespace kiv {
namespace {

using test::Bytes;
using test::TempDir;
using test::widePath;

// Builds language-file contents in memory, writes them with writeLangFile and reads them back two
// ways: readLangFileContent must return the same structure, while ResourceFile must expose the
// last part that has data. richContent is the shared input, and expectSameContent compares two
// contents field by field. One test compares the output with bytes assembled by the fixtures, so
// that a mistake shared by writer and reader would still show. Failing writes are judged by the
// old target and the directory listing, and the reader tests at the end start from fixture-built
// bytes instead of the writer.
StringRecord makeRecord(std::uint32_t value, const char16_t* id,
                        const char16_t* local, const char16_t* def,
                        const char16_t* extra) {
  StringRecord r;
  r.recordValue = value;
  r.id.assign(id);
  r.localString.assign(local);
  r.defaultString.assign(def);
  r.extraString.assign(extra);
  return r;
}

// Null and u"" are different inputs: a null leaves the string absent, while u"" stores a present
// string of length zero. The round trips depend on that difference.
LangHeader makeLang(const char16_t* tag, const char16_t* name,
                    const char16_t* sub) {
  LangHeader h;
  h.tagText.assign(tag);
  h.nativeLangName.assign(name);
  h.nativeSubLangName.assign(sub);
  return h;
}

// A content that uses every feature: absent and empty strings, duplicate
// ids, text outside the BMP, a part without data, RSID and lang in parts.
LangFileContent richContent() {
  LangFileContent c;
  c.hasLang = true;
  c.lang = makeLang(u"de-de", u"Deutsch", u"");
  c.hasAppId = true;
  c.appId.appId.assign(u"kiv.app");
  c.hasComment = true;
  c.comment.assign(u"Kommentar mit \U0001F600 und Ü");

  // The loader must not show this part's record, since a later part also has data; the loader test
  // looks up "a" and expects nothing.
  StringTablePart first;
  first.hasRsid = true;
  first.rsid.assign(u"Dialog.Main");
  first.records.push_back(makeRecord(1, u"a", u"first", u"", nullptr));
  c.tables.push_back(first);

  // Must stay at index 1 and without data: the failure tests add a record to tables[1] to get
  // content that the writer refuses.
  StringTablePart noData;
  noData.hasLang = true;
  noData.lang = makeLang(u"fr", nullptr, u"France");
  noData.hasData = false;
  c.tables.push_back(noData);

  StringTablePart last;
  // The flag is set but rsid gets no text, so the presence of the chunk has to survive apart from
  // its content.
  last.hasRsid = true;
  last.hasLang = true;
  last.lang = makeLang(nullptr, u"", nullptr);
  // The record value is the largest that 32 bits hold, so a signed or narrower step on the way
  // would change it.
  last.records.push_back(
      makeRecord(0xFFFFFFFFu, u"menu.file.open", u"Öffnen", u"Open", u"x"));
  last.records.push_back(makeRecord(2, u"absent", nullptr, nullptr, nullptr));
  last.records.push_back(makeRecord(3, u"empty", u"", u"", u""));
  // The order of these two matters: both are stored and counted, but a lookup of "dup" must give
  // the later one, "newer".
  last.records.push_back(makeRecord(4, u"dup", u"older", u"d", nullptr));
  last.records.push_back(makeRecord(5, u"dup", u"newer", u"d", nullptr));
  last.records.push_back(makeRecord(6, u"emoji.\U0001F600",
                                    u"\U0001F600\U00010348", u"", nullptr));
  // An empty id and an absent one are separate records. Looking up u"" must give this one, value
  // 7, and not the absent id's record with value 8.
  last.records.push_back(makeRecord(7, u"", u"empty id", nullptr, nullptr));
  last.records.push_back(
      makeRecord(8, nullptr, u"absent id", nullptr, nullptr));
  c.tables.push_back(last);
  return c;
}

void expectSameLang(const LangHeader& a, const LangHeader& b) {
  EXPECT_EQ(a.tagText, b.tagText);
  EXPECT_EQ(a.nativeLangName, b.nativeLangName);
  EXPECT_EQ(a.nativeSubLangName, b.nativeSubLangName);
}

void expectSameContent(const LangFileContent& a, const LangFileContent& b) {
  EXPECT_EQ(a.hasLang, b.hasLang);
  // The header is compared only when both sides have one; a difference in presence is already
  // reported by the line above. The app id, comment and rsid below are compared whatever their
  // flags say, so unused ones must be equal as well.
  if (a.hasLang && b.hasLang) expectSameLang(a.lang, b.lang);
  EXPECT_EQ(a.hasAppId, b.hasAppId);
  EXPECT_EQ(a.appId.appId, b.appId.appId);
  EXPECT_EQ(a.appId.appExtra, b.appId.appExtra);
  EXPECT_EQ(a.hasComment, b.hasComment);
  EXPECT_EQ(a.comment, b.comment);
  // The loop indexes both vectors with one counter, so unequal sizes must stop here. The assertion
  // leaves just this function; the calling test goes on.
  ASSERT_EQ(a.tables.size(), b.tables.size());
  for (std::size_t t = 0; t < a.tables.size(); ++t) {
    SCOPED_TRACE(t);
    const StringTablePart& x = a.tables[t];
    const StringTablePart& y = b.tables[t];
    EXPECT_EQ(x.hasRsid, y.hasRsid);
    EXPECT_EQ(x.rsid, y.rsid);
    EXPECT_EQ(x.hasLang, y.hasLang);
    if (x.hasLang && y.hasLang) expectSameLang(x.lang, y.lang);
    EXPECT_EQ(x.hasData, y.hasData);
    ASSERT_EQ(x.records.size(), y.records.size());
    for (std::size_t i = 0; i < x.records.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(x.records[i].recordValue, y.records[i].recordValue);
      EXPECT_EQ(x.records[i].id, y.records[i].id);
      EXPECT_EQ(x.records[i].localString, y.records[i].localString);
      EXPECT_EQ(x.records[i].defaultString, y.records[i].defaultString);
      EXPECT_EQ(x.records[i].extraString, y.records[i].extraString);
    }
  }
}

// Names of the files in dir.
std::vector<std::string> listing(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  // A directory iterator gives names in no specified order, so they are sorted to compare with a
  // fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(LangFileWriterTest, RoundTripThroughReader) {
  TempDir dir;
  const auto path = widePath(dir.path() / "rich.kivLang");
  const LangFileContent content = richContent();
  writeLangFile(path.c_str(), content);
  expectSameContent(readLangFileContent(path.c_str()), content);
  // The target alone in the directory shows that no temporary file was left behind.
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"rich.kivLang"});
}

TEST(LangFileWriterTest, RoundTripThroughLoader) {
  TempDir dir;
  const auto path = widePath(dir.path() / "rich.kivLang");
  writeLangFile(path.c_str(), richContent());
  ResourceFile file;
  file.load(path.c_str());
  EXPECT_EQ(std::u16string(file.getLangTag().getText()), u"de-de");
  EXPECT_EQ(std::u16string(file.getNativeLangName()), u"Deutsch");
  // The sub-language name was written as u"", so it must come back present though empty.
  EXPECT_FALSE(file.langChunk().nativeSubLangName.isAbsent());
  EXPECT_EQ(std::u16string(file.getAppId()), u"kiv.app");
  EXPECT_EQ(std::u16string(file.getComment()),
            u"Kommentar mit \U0001F600 und Ü");

  // The last part with data wins.
  const StringTable& table = file.getStringTable();
  // Eight counts each record of the last part, including both "dup" entries and the ones with an
  // empty and an absent id.
  EXPECT_EQ(table.count(), 8);
  EXPECT_EQ(table.find(u"a"), nullptr);
  const StringEntry* open = table.find(u"menu.file.open");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->recordValue(), 0xFFFFFFFFu);
  EXPECT_EQ(std::u16string(open->extraString()), u"x");
  const StringEntry* absent = table.find(u"absent");
  ASSERT_NE(absent, nullptr);
  // An absent string is a null pointer to the caller, whereas the empty one below is a valid
  // pointer to a terminator. Code that reads localString() has to tell the two apart.
  EXPECT_EQ(absent->localString(), nullptr);
  const StringEntry* empty = table.find(u"empty");
  ASSERT_NE(empty, nullptr);
  // Asserted rather than expected, because building a std::u16string from null on the next line
  // would be undefined.
  ASSERT_NE(empty->localString(), nullptr);
  EXPECT_EQ(std::u16string(empty->localString()), u"");
  EXPECT_EQ(std::u16string(table.find(u"dup")->localString()), u"newer");
  const StringEntry* emoji = table.find(u"emoji.\U0001F600");
  ASSERT_NE(emoji, nullptr);
  EXPECT_EQ(std::u16string(emoji->localString()), u"\U0001F600\U00010348");
  EXPECT_EQ(table.find(u"")->recordValue(), 7u);
}

TEST(LangFileWriterTest, WritesTheExpectedBytes) {
  using namespace test;
  LangFileContent content;
  // hasLang is not set here although a "lang" chunk is expected below, so the test relies on a
  // fresh LangFileContent having it on.
  content.lang = makeLang(u"en", u"English", nullptr);
  content.hasComment = true;
  content.comment.assign(u"");
  StringTablePart part;
  part.hasRsid = true;
  part.rsid.assign(u"r");
  part.records.push_back(makeRecord(9, u"id", u"local", nullptr, u"e"));
  content.tables.push_back(part);

  // Byte equality also fixes the chunk order: "lang", then "cmnt", then "STMP" with the rsid ahead
  // of the data. The comment is present but empty and still gets its chunk, and the null strings
  // must be written as absent, not as empty.
  const Bytes expected = containerFile({
      langChunk(u"en", u"English", std::nullopt),
      cmntChunk(u""),
      stmp({rsidChunk(u"r"),
            dataChunk({{9, u"id", u"local", std::nullopt, u"e"}})}),
  });
  TempDir dir;
  const auto path = dir.path() / "exact.kivLang";
  writeLangFile(widePath(path).c_str(), content);
  EXPECT_EQ(readFileBytes(path), expected);
}

TEST(LangFileWriterTest, KeepsEveryStoredUnit) {
  LangFileContent content;
  StringTablePart part;
  StringRecord r;
  const char16_t units[] = {u'a', 0, u'b'};
  r.id.assign(u"id");
  // The explicit count of 3 carries the zero unit and the u'b' behind it into the buffer. The
  // length is checked after reading as well, since a reader that stopped at the zero would return
  // 1.
  r.localString.assignUnits(units, 3);
  part.records.push_back(r);
  content.tables.push_back(part);
  TempDir dir;
  const auto path = widePath(dir.path() / "units.kivLang");
  writeLangFile(path.c_str(), content);
  const LangFileContent back = readLangFileContent(path.c_str());
  ASSERT_EQ(back.tables.size(), 1u);
  ASSERT_EQ(back.tables[0].records.size(), 1u);
  EXPECT_EQ(back.tables[0].records[0].localString.length(), 3u);
  EXPECT_EQ(back.tables[0].records[0].localString, r.localString);
}

TEST(LangFileWriterTest, ReplacesExistingTarget) {
  TempDir dir;
  const auto target = dir.writeFile("t.kivLang", test::ascii("old content"));
  writeLangFile(widePath(target).c_str(), richContent());
  expectSameContent(readLangFileContent(widePath(target).c_str()),
                    richContent());
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"t.kivLang"});
}

TEST(LangFileWriterTest, FailedWriteLeavesTargetAndNoTemporaryFile) {
  TempDir dir;
  const Bytes previous = test::ascii("the previous language file");
  const auto target = dir.writeFile("t.kivLang", previous);

  // Records in a part without data: refused after the header is written.
  LangFileContent bad = richContent();
  // tables[1] is the part with hasData false, which makes a record in it a contradiction.
  bad.tables[1].records.push_back(makeRecord(1, u"x", u"y", nullptr, nullptr));
  EXPECT_THROW(writeLangFile(widePath(target).c_str(), bad), std::exception);
  // The failure comes after output has begun, so unchanged bytes here show that the output did not
  // go to the target directly.
  EXPECT_EQ(test::readFileBytes(target), previous);
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"t.kivLang"});

  // The move fails: the target is a directory.
  const auto folder = dir.path() / "folder.kivLang";
  std::filesystem::create_directory(folder);
  // The subdirectory makes the folder non-empty and serves as a marker: if the failed move had
  // replaced or cleared the folder, it would be gone.
  std::filesystem::create_directory(folder / "inside");
  EXPECT_THROW(writeLangFile(widePath(folder).c_str(), richContent()),
               std::exception);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "inside"));
  EXPECT_EQ(listing(dir.path()),
            (std::vector<std::string>{"folder.kivLang", "t.kivLang"}));

  // The temporary file cannot be created: no such directory.
  const auto nowhere = dir.path() / "missing" / "t.kivLang";
  EXPECT_THROW(writeLangFile(widePath(nowhere).c_str(), richContent()),
               std::exception);
  // The writer must not create missing parent directories on its own.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

// What a TempFileNotice was told, and whether the named file existed then.
struct NoticeLog {
  struct Call {
    bool hasPath;
    std::u16string path;
    bool existed;
  };
  std::vector<Call> calls;
  // The closing notice carries null instead of a path, so the last name told is kept here to look
  // that file up once more.
  std::u16string last;

  // Static so that it fits a plain function pointer; the log itself travels through context, and
  // the caller must pass a NoticeLog there.
  static void note(const WChar* tempPath, void* context) {
    auto* log = static_cast<NoticeLog*>(context);
    if (tempPath != nullptr) log->last = tempPath;
    // For the final notice: is the file last named still there?
    const std::u16string named = tempPath != nullptr ? tempPath : log->last;
    // Existence is recorded during the call, because by the time writeLangFile returns the file is
    // gone in either case. A null path is stored as u"", with hasPath keeping the difference.
    log->calls.push_back(
        {tempPath != nullptr, tempPath ? tempPath : u"",
         std::filesystem::exists(std::filesystem::path(named))});
  }
};

// Accepts the full target path, then ".tmp-", then exactly 16 lowercase hex digits: for
// "t.kivLang", "t.kivLang.tmp-0123456789abcdef" passes, while a shorter tail or an uppercase digit
// does not. Keeping the target's path as the prefix also means that the temporary file lies in the
// same directory.
bool isTempNameOf(const std::u16string& temp, const std::u16string& target) {
  const std::u16string start = target + u".tmp-";
  if (temp.size() != start.size() + 16 ||
      temp.compare(0, start.size(), start) != 0) {
    return false;
  }
  for (std::size_t i = start.size(); i < temp.size(); ++i) {
    const char16_t c = temp[i];
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  }
  return true;
}

TEST(LangFileWriterTest,
     TheNoticeNamesTheTemporaryFileBeforeItExistsAndUntilItIsGone) {
  LangFileContent bad = richContent();
  bad.tables[1].records.push_back(makeRecord(1, u"x", u"y", nullptr, nullptr));
  struct Case {
    const char* name;
    LangFileContent content;
    bool written;
  };
  const std::vector<Case> cases = {
      {"written", richContent(), true},
      {"refused after the header", bad, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Bytes previous = test::ascii("previous");
    const auto target = dir.writeFile("t.kivLang", previous);
    NoticeLog log;
    if (c.written) {
      writeLangFile(widePath(target).c_str(), c.content, &NoticeLog::note,
                    &log);
    } else {
      EXPECT_THROW(writeLangFile(widePath(target).c_str(), c.content,
                                 &NoticeLog::note, &log),
                   std::exception);
    }
    // One notice with the name and one with null. The count is asserted because the checks below
    // index both entries.
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_TRUE(log.calls[0].hasPath);
    EXPECT_TRUE(isTempNameOf(log.calls[0].path, widePath(target)));
    // Named before it is made, so a signal can never find it unnamed ...
    EXPECT_FALSE(log.calls[0].existed);
    // ... and cleared only once it is gone.
    EXPECT_FALSE(log.calls[1].hasPath);
    // Looked up under the name from the first notice: after a successful write the file has moved
    // to the target, after a refused one it has been removed.
    EXPECT_FALSE(log.calls[1].existed);
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"t.kivLang"});
    if (!c.written) {
      EXPECT_EQ(test::readFileBytes(target), previous);
    }
  }
  // No file can be made: every name tried is told, then that none stands.
  TempDir dir;
  NoticeLog log;
  const auto nowhere = widePath(dir.path() / "missing" / "t.kivLang");
  EXPECT_THROW(
      writeLangFile(nowhere.c_str(), richContent(), &NoticeLog::note, &log),
      std::exception);
  // How many names are tried is left open, so the test asks for at least one name plus the closing
  // null.
  ASSERT_GE(log.calls.size(), 2u);
  // Stops before the last entry, which has no path and is checked on its own below.
  for (std::size_t i = 0; i + 1 < log.calls.size(); ++i) {
    EXPECT_TRUE(isTempNameOf(log.calls[i].path, nowhere));
  }
  EXPECT_FALSE(log.calls.back().hasPath);
}

// The top level counts its leading "lang" only when it is the first chunk, but takes the first
// "cmnt" and finds "APID" even at the end. Inside an STMP the first rsid and the first data win,
// and the unknown "xxxx" chunk is stepped over.
TEST(LangFileReaderTest, ReadsWhatTheHeaderScanFinds) {
  using namespace test;
  TempDir dir;
  const auto path = widePath(dir.writeFile(
      "f.kivLang",
      containerFile(
          {cmntChunk(u"c1"), langChunk(u"de"), cmntChunk(u"c2"),
           stmp({langChunk(u"fr"), chunk("xxxx", {}), rsidChunk(u"r1"),
                 dataWithIds(u"one", {u"a"}), rsidChunk(u"r2"),
                 langChunk(u"it"), dataWithIds(u"two", {u"b", u"c"})}),
           dataWithIds(u"top", {u"t"}), stmp({}),
           apidChunk(u"app", u"extra")})));
  const LangFileContent c = readLangFileContent(path.c_str());
  EXPECT_FALSE(c.hasLang);  // "cmnt" comes first
  EXPECT_TRUE(c.hasComment);
  EXPECT_EQ(c.comment, WBuffer(u"c1"));
  EXPECT_TRUE(c.hasAppId);
  EXPECT_EQ(c.appId.appExtra, WBuffer(u"extra"));
  // One table for each STMP: the data chunk at top level makes none, and the empty STMP still
  // makes one with its flags off.
  ASSERT_EQ(c.tables.size(), 2u);
  const StringTablePart& p = c.tables[0];
  EXPECT_TRUE(p.hasRsid);
  EXPECT_EQ(p.rsid, WBuffer(u"r1"));
  EXPECT_TRUE(p.hasLang);
  EXPECT_EQ(p.lang.tagText, WBuffer(u"fr"));
  EXPECT_TRUE(p.hasData);
  // A single record, "a", shows that the second data chunk with "b" and "c" was neither added nor
  // put in its place.
  ASSERT_EQ(p.records.size(), 1u);
  EXPECT_EQ(p.records[0].id, WBuffer(u"a"));
  EXPECT_FALSE(c.tables[1].hasData);
  EXPECT_FALSE(c.tables[1].hasRsid);
  EXPECT_FALSE(c.tables[1].hasLang);
}

TEST(LangFileReaderTest, DamagedFilesFail) {
  using namespace test;
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // In the string case, 40 units are claimed but one is there; the padded chunk behind it supplies
  // more bytes, so the payload's own bound has to stop the read rather than the end of the file.
  const Case cases[] = {
      {"wrong signature", containerFile({langChunk(u"en")}, "URESFILX")},
      {"short file", ascii("URESFILE")},
      {"record count beyond payload",
       containerFile({stmp({chunk("data", stringTable({}, 5))})})},
      {"string past its payload",
       containerFile({stmp({chunk("data", concat({u32le(1), u32le(0),
                                                  rawCountedString(40, u"x")})),
                            rsidChunk(u"padding padding padding padding")})})},
      {"truncated payload",
       [] {
         // Cutting three bytes after encoding leaves the chunk lengths as they were, so the last
         // payload claims more than the file holds.
         Bytes b = containerFile({stmp({dataWithIds(u"x", {u"a", u"b"})})});
         b.resize(b.size() - 3);
         return b;
       }()},
      {"negative length",
       containerFile({stmp({dataWithIds(u"x", {u"a"})}).withLength(-1)})},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = widePath(dir.writeFile("bad.kivLang", c.bytes));
    EXPECT_THROW(readLangFileContent(path.c_str()), std::exception);
  }
}

}  // namespace
}  // namespace kiv
