// SPDX-License-Identifier: MIT
// The UTF-8 calls: a manager made from UTF-8 arguments, lookups whose
// answers are the UTF-16 answers in UTF-8 (an unpaired surrogate as
// U+FFFD), the caller's own pointer on every miss, the entry getters, the
// fallback chain, and a manager of the UTF-16 call, which keeps no UTF-8
// texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "host_api.h"
#include "lang_test_files.h"
#include "platform/utf_convert.h"

namespace kiv::test {
namespace {

Manager createUtf8(const std::string& directory, const char* prefix = "",
                   const char* appId = nullptr) {
  return Manager(kivLangMan_createUtf8(directory.c_str(), prefix, appId));
}

std::string utf8Dir(const TestDir& dir) { return dir.path().u8string(); }

void addUnits(LangFileContent& content, const WChar* id,
              const std::u16string& local) {
  addString(content, id, nullptr, nullptr);
  content.tables.back().records.back().localString.assignUnits(
      local.data(), static_cast<std::uint32_t>(local.size()));
}

LangFileContent germanContent() {
  LangFileContent de =
      langContent(u"de-ch", u"Deutsch", u"Schweiz", u"app", u"Gr\u00fc\u00dfe");
  de.hasPluralForms = true;
  de.pluralForms.assign(u"nplurals=3; plural=(n==1 ? 0 : n==2 ? 1 : 2);");
  addString(de, u"hello", u"Gr\u00fc\u00dfe", u"Hello");
  addString(de, u"astral", u"\U0001F600 und \u20ac", u"Smile");
  addString(de, u"\u00e4-id", u"Umlaut-Kennung", u"Umlaut id");
  addString(de, u"empty", u"", u"Empty");
  addString(de, u"absent", nullptr, u"Absent");
  addUnits(de, u"lone high", std::u16string(u"a\xD800z", 3));
  addUnits(de, u"lone low", std::u16string(u"\xDC00", 1));
  addUnits(de, u"files", std::u16string(u"eine\0zwei\0viele", 15));
  addUnits(de, u"short plural", std::u16string(u"eins\0\xDFFF", 6));
  // An id holding an unpaired surrogate has no UTF-8 form: no UTF-8 id
  // finds it, not even its text with U+FFFD, which is an id of its own.
  addUnits(de, u"x\xDBFF", std::u16string(u"surrogate id", 12));
  addUnits(de, u"y\xDC00", std::u16string(u"lone", 4));
  addString(de, u"y\uFFFD", u"replacement", u"Y");
  addUnits(de, u"y\xDFFF", std::u16string(u"lone too", 8));
  // An id with a zero unit first: found as the empty id, in either form.
  addString(de, u"zero", u"zero id", u"Zero");
  de.tables.back().records.back().id.assignUnits(u"\0zid", 4);
  // Two records with one id: the UTF-8 lookup answers what the UTF-16 one
  // does.
  addString(de, u"twice", u"first", u"Twice");
  addString(de, u"twice", u"second", u"Twice");
  // The same with the later record's local string absent.
  addString(de, u"hidden", u"first", u"Hidden");
  addString(de, u"hidden", nullptr, u"Hidden");
  return de;
}

class Utf8Test : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.writeLang("a_de.kivLang", germanContent());
    LangFileContent fr = langContent(u"fr");
    addString(fr, u"goodbye", u"Au revoir", u"Goodbye");
    addString(fr, u"hello", u"Bonjour", u"Hello");
    dir_.writeLang("b_fr.kivLang", fr);
    man_ = createUtf8(utf8Dir(dir_));
    ASSERT_NE(man_, nullptr);
    ASSERT_EQ(kivLangMan_getLangCount(man_.get()), 2);
    de_ = kivLangMan_findLangWithMatchingID(man_.get(), K(u"de-ch"));
    fr_ = kivLangMan_findLangWithMatchingID(man_.get(), K(u"fr"));
    ASSERT_TRUE(de_ >= 0 && fr_ >= 0);
    ASSERT_EQ(kivLangMan_setCurrentLang(man_.get(), de_), 1);
  }

  std::string local(const char* id) {
    const char* got = kivLangMan_getLocalStringUtf8(man_.get(), id, kMiss);
    return got == kMiss ? "(miss)" : got;
  }

  const char* const kMiss = "miss";
  TestDir dir_;
  Manager man_;
  int32_t de_ = -1, fr_ = -1;
};

TEST_F(Utf8Test, LookupsAnswerInUtf8) {
  const struct {
    const char* id;
    const char* expected;
  } cases[] = {
      {"hello",
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {"astral", "\xF0\x9F\x98\x80 und \xE2\x82\xAC"},
      {"\xC3\xA4-id", "Umlaut-Kennung"},
      {"empty", ""},
      {"lone high", "a\xEF\xBF\xBDz"},
      {"lone low", "\xEF\xBF\xBD"},
      {"files", "eine"},  // as the UTF-16 call: the text up to its first zero
      {"x\xEF\xBF\xBD", "(miss)"},
      {"y\xEF\xBF\xBD", "replacement"},
      {"absent", "(miss)"},
      {"unknown", "(miss)"},
      {"", "zero id"},          // the id with a zero unit first
      {"Hello", "(miss)"},      // case counts
      {"\xC3\xA4", "(miss)"},   // a prefix of an id
      {"\xE4-id", "(miss)"},    // the id in Latin-1 bytes
      {"hello\xFF", "(miss)"},  // ill-formed bytes match nothing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(local(c.id), c.expected) << c.id;
  }
  // Every id answers what the UTF-16 lookup answers, in UTF-8 (records
  // sharing an id included, whichever the table finds).
  for (const char16_t* id : {u"hello", u"astral", u"twice", u"hidden",
                             u"lone high", u"y\uFFFD", u"absent", u""}) {
    EXPECT_EQ(std::string(kivLangMan_getLocalStringUtf8(
                  man_.get(), sys::utf16ToUtf8(id).c_str(), "-")),
              sys::utf16ToUtf8(
                  W(kivLangMan_getLocalString(man_.get(), K(id), K(u"-")))))
        << show(id);
  }
}

TEST_F(Utf8Test, PluralFormsInUtf8) {
  const struct {
    const char* id;
    std::uint64_t n;
    const char* expected;
  } cases[] = {
      {"files", 1, "eine"},
      {"files", 2, "zwei"},
      {"files", 0, "viele"},
      {"files", UINT64_MAX, "viele"},
      {"short plural", 2, "\xEF\xBF\xBD"},
      {"short plural", 5, "eins"},  // no third form: form 0, as gettext
      {"hello", 1,
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {"hello", 2, "(many)"},  // an ordinary message has one form
      {"unknown", 1, "(one)"},
      {"unknown", 3, "(many)"},
  };
  const char* one = "one";
  const char* many = "many";
  for (const auto& c : cases) {
    const char* got =
        kivLangMan_getPluralStringUtf8(man_.get(), c.id, c.n, one, many);
    const std::string shown = got == one    ? "(one)"
                              : got == many ? "(many)"
                                            : std::string(got);
    EXPECT_EQ(shown, c.expected) << c.id << " " << c.n;
  }
}

TEST_F(Utf8Test, EntryGettersInUtf8) {
  using Getter = decltype(&kivLangMan_getLangIDUtf8);
  const struct {
    Getter getter;
    const char* expected;
  } cases[] = {
      {kivLangMan_getLangIDUtf8, "de-ch"},
      {kivLangMan_getNativeLangNameUtf8, "Deutsch"},
      {kivLangMan_getNativeSubLangNameUtf8, "Schweiz"},
      {kivLangMan_getLangCommentUtf8,
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {kivLangMan_getEnglishLangNameUtf8, "German"},
      {kivLangMan_getEnglishSubLangNameUtf8, "Switzerland"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.getter(man_.get(), de_), c.expected) << c.expected;
    EXPECT_STREQ(c.getter(man_.get(), -1), "");
    EXPECT_STREQ(c.getter(man_.get(), 2), "");
    EXPECT_STREQ(c.getter(nullptr, 0), "");
  }
}

TEST_F(Utf8Test, MissesAnswerTheCallersOwnPointer) {
  const char* fallback = "fallback";
  EXPECT_EQ(kivLangMan_getLocalStringUtf8(nullptr, "hello", fallback),
            fallback);
  EXPECT_EQ(kivLangMan_getLocalStringUtf8(man_.get(), nullptr, fallback),
            fallback);
  EXPECT_EQ(kivLangMan_getLocalStringUtf8(man_.get(), "unknown", nullptr),
            nullptr);
  const char* one = "one";
  const char* many = "many";
  EXPECT_EQ(kivLangMan_getPluralStringUtf8(nullptr, "files", 1, one, many),
            one);
  EXPECT_EQ(kivLangMan_getPluralStringUtf8(man_.get(), nullptr, 2, one, many),
            many);
  ASSERT_EQ(kivLangMan_setCurrentLang(man_.get(), -1), 1);
  EXPECT_EQ(kivLangMan_getLocalStringUtf8(man_.get(), "hello", fallback),
            fallback);
}

TEST_F(Utf8Test, TheChainAnswersInUtf8) {
  ASSERT_EQ(kivLangMan_setCurrentLang(man_.get(), fr_), 1);
  const int32_t chain[] = {de_};
  ASSERT_EQ(kivLangMan_setFallbackLangs(man_.get(), chain, 1), 1);
  EXPECT_EQ(local("hello"), "Bonjour");
  EXPECT_EQ(local("astral"), "\xF0\x9F\x98\x80 und \xE2\x82\xAC");
  EXPECT_STREQ(kivLangMan_getPluralStringUtf8(man_.get(), "files", 2, "", ""),
               "zwei");
}

TEST_F(Utf8Test, TheUtf16CallsAnswerOnAUtf8Manager) {
  EXPECT_EQ(std::u16string(
                W(kivLangMan_getLocalString(man_.get(), K(u"hello"), K(u"")))),
            u"Gr\u00fc\u00dfe");
  EXPECT_EQ(std::u16string(W(kivLangMan_getLangID(man_.get(), de_))), u"de-ch");
}

TEST(Utf8ManagerTest, AUtf16ManagerKeepsNoUtf8Texts) {
  TestDir dir;
  dir.writeLang("de.kivLang", germanContent());
  Manager man = createManager(dir.wide());
  ASSERT_EQ(kivLangMan_setCurrentLang(man.get(), 0), 1);
  const char* fallback = "fallback";
  EXPECT_EQ(kivLangMan_getLocalStringUtf8(man.get(), "hello", fallback),
            fallback);
  EXPECT_EQ(kivLangMan_getPluralStringUtf8(man.get(), "files", 2, "1", "2")[0],
            '2');
  EXPECT_STREQ(kivLangMan_getLangIDUtf8(man.get(), 0), "");
}

TEST(Utf8ManagerTest, CreateTakesUtf8Arguments) {
  TestDir dir;
  // Non-ASCII names made from UTF-8 on every system.
  const std::filesystem::path sub =
      dir.path() / std::filesystem::u8path("D\xC3\xA9p\xC3\xB4t");
  std::filesystem::create_directory(sub);
  dir.writeLang("de.kivLang", germanContent());
  dir.writeLang("fr.kivLang", langContent(u"fr", u"", u"", u"other"));
  std::filesystem::rename(
      dir.path() / "de.kivLang",
      sub / std::filesystem::u8path("\xC3\xA9t\xC3\xA9_de.kivLang"));
  std::filesystem::rename(dir.path() / "fr.kivLang", sub / "x_fr.kivLang");
  const std::string dirName = sub.u8string();
  const struct {
    const char* prefix;
    const char* appId;
    int32_t count;
  } cases[] = {
      {"", nullptr, 2}, {"\xC3\xA9t\xC3\xA9_", nullptr, 1},
      {"", "app", 1},   {"", "other", 1},
      {"", "App", 0},   {"zzz", nullptr, 0},
  };
  for (const auto& c : cases) {
    Manager man = createUtf8(dirName, c.prefix, c.appId);
    ASSERT_NE(man, nullptr);
    EXPECT_EQ(kivLangMan_getLangCount(man.get()), c.count)
        << c.prefix << " " << (c.appId ? c.appId : "(null)");
  }
  EXPECT_EQ(kivLangMan_createUtf8(nullptr, "", nullptr), nullptr);
  EXPECT_EQ(kivLangMan_createUtf8(dirName.c_str(), nullptr, nullptr), nullptr);
  Manager missing = createUtf8(dirName + "/nowhere");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(kivLangMan_getLangCount(missing.get()), 0);
}

#ifndef _WIN32
// A directory whose name is not UTF-8 opens as through the UTF-16 call.
TEST(Utf8ManagerTest, ADirectoryNamedInOtherBytesOpens) {
  TestDir dir;
  dir.writeLang("de.kivLang", germanContent());
  const std::string bytes = dir.path().string() + "/caf\xE9";
  std::filesystem::create_directory(std::filesystem::path(bytes));
  std::filesystem::copy_file(dir.path() / "de.kivLang",
                             std::filesystem::path(bytes) / "de.kivLang");
  Manager man = createUtf8(bytes);
  ASSERT_NE(man, nullptr);
  ASSERT_EQ(kivLangMan_getLangCount(man.get()), 1);
  ASSERT_EQ(kivLangMan_setCurrentLang(man.get(), 0), 1);
  EXPECT_STREQ(kivLangMan_getLocalStringUtf8(man.get(), "hello", ""),
               "Gr\xC3\xBC\xC3\x9F"
               "e");
}
#endif

}  // namespace
}  // namespace kiv::test
