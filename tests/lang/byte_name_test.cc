// SPDX-License-Identifier: MIT
// File names that are not UTF-8 (POSIX, where a name is bytes): a language
// file or a companion file under such a name is found, and the path the
// library builds from it names that very file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lang/lang_man.h"
#include "lang_test_files.h"
#include "platform/platform.h"
#include "tags/lang_tag.h"

namespace kiv::test {
namespace {

#ifndef _WIN32

std::vector<WString> langIds(const LangMan& man) {
  std::vector<WString> ids;
  for (std::int32_t i = 0; i < man.getLangCount(); ++i) {
    ids.emplace_back(man.getLangID(i));
  }
  return ids;
}

LangFileContent withGreeting(const WChar* tag, const WChar* greeting) {
  LangFileContent content = langContent(tag);
  addString(content, u"greeting", greeting, u"Hello");
  return content;
}

// The ill-formed parts a byte name may hold, each in a German file's name
// beside a French file with a plain name: both are in the catalog and the
// German one loads.
TEST(ByteNameTest, LanguageFilesUnderAnyBytesJoinTheCatalog) {
  const struct {
    const char* label;
    std::string name;
  } cases[] = {
      {"latin-1 byte", "a_\xFC.kivLang"},
      {"stray continuation", "a_\x80.kivLang"},
      {"truncated sequence", "a_\xE2\x82.kivLang"},
      {"overlong", "a_\xC0\xAF.kivLang"},
      {"encoded surrogate", "a_\xED\xA0\x80.kivLang"},
      {"FE and FF", "a_\xFE\xFF.kivLang"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TestDir dir;
    // The writer takes UTF-16 paths: write under a plain name, then give
    // the file its byte name.
    dir.writeLang("plain.kivLang", withGreeting(u"de", u"Hallo"));
    std::filesystem::rename(dir.path() / "plain.kivLang", dir.path() / c.name);
    dir.writeLang("a_ok.kivLang", withGreeting(u"fr", u"Bonjour"));
    LangMan man(dir.wide().c_str(), u"a_", nullptr);
    const std::vector<WString> ids = langIds(man);
    ASSERT_EQ(ids.size(), 2u);
    const auto german = std::find(ids.begin(), ids.end(), WString(u"de"));
    ASSERT_NE(german, ids.end());
    ASSERT_TRUE(
        man.setCurrentLang(static_cast<std::int32_t>(german - ids.begin())));
    EXPECT_EQ(WString(man.getLocalString(u"greeting", nullptr)), u"Hallo");
  }
}

// The companion file whose name is not UTF-8 is the one found, and its path
// opens it.
TEST(ByteNameTest, CompanionFileUnderABadByteIsFoundAndOpens) {
  TestDir dir;
  dir.writeBytes("m_de-\xFC.txt", "German");
  dir.writeBytes("m_en-us.txt", "English");
  LangMan man(std::vector<std::unique_ptr<LangEntry>>{});
  const WChar* got = man.findLocalFile(dir.wide().c_str(), u"m_", u".txt",
                                       nullptr, LangTag(u"de"));
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(WString(got), dir.joined(u"m_de-\xDCFC.txt"));
  const sys::Handle h =
      sys::createFileW(got, sys::kGenericRead, sys::kFileShareRead, nullptr,
                       sys::kOpenExisting, 0, 0);
  ASSERT_NE(h, sys::kInvalidHandle) << sys::getLastError();
  char buffer[16] = {};
  std::uint32_t done = 0;
  EXPECT_TRUE(sys::readFile(h, buffer, sizeof(buffer), &done));
  EXPECT_EQ(std::string(buffer, done), "German");
  sys::closeHandle(h);

  // Without a German candidate the search goes on to en-us.
  dir.remove("m_de-\xFC.txt");
  got = man.findLocalFile(dir.wide().c_str(), u"m_", u".txt", nullptr,
                          LangTag(u"de"));
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(WString(got), dir.joined(u"m_en-us.txt"));
}

#endif

}  // namespace
}  // namespace kiv::test
