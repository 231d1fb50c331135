// SPDX-License-Identifier: MIT
// The directory listing: the system services (findFirstFile*/findNextFile*)
// and listDirectory above them, on the wide and the ANSI path.
#include "platform/dir_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/code_page.h"
#include "platform/name_pattern.h"
#include "platform/platform.h"
#include "support/temp_dir.h"

namespace kiv {
namespace {

using kiv::test::TempDir;
using Item = std::pair<std::u16string, bool>;  // name, is a directory
using Items = std::vector<Item>;

Items list(const WString& pattern, bool wide) {
  Items items;
  listDirectory(pattern.c_str(), wide,
                [&](const WChar* name, bool isDirectory) {
                  items.emplace_back(name, isDirectory);
                });
  return items;
}

// The stand-in hands items out sorted; Windows in the order of its file
// system. Where a test is about the set, compare it in one fixed order.
Items inListingOrder(Items items) {
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return sys::compareListingOrder(a.first, b.first) < 0;
  });
  return items;
}

class DirListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char16_t* name :
         {u"app_de.kivLang", u"APP_EN-US.KIVLANG", u"app_fr.kivlang",
          u"app_.txt", u"other.kivLang", u".kivLang", u"manual_de-ch.chm",
          u"manual_de.chm", u"Gr\u00FC\u00DFe.kivLang"}) {
      dir_.writeFile(name, "x");
    }
    dir_.makeDirectory(u"app_dir.kivLang");
  }
  TempDir dir_;
};

struct PatternCase {
  const char* label;
  std::u16string namePattern;
  Items expected;  // in listing order
};

TEST_F(DirListingTest, PatternsMatchWithoutRegardToCase) {
  const PatternCase cases[] = {
      {"prefix and extension",
       u"app_*.kivLang",
       {{u"app_de.kivLang", false},
        {u"app_dir.kivLang", true},
        {u"APP_EN-US.KIVLANG", false},
        {u"app_fr.kivlang", false}}},
      {"capital pattern",
       u"APP_D*",
       {{u"app_de.kivLang", false}, {u"app_dir.kivLang", true}}},
      {"star for the empty run",
       u"manual_de*.chm",
       {{u"manual_de-ch.chm", false}, {u"manual_de.chm", false}}},
      {"bare extension",
       u"*.KIVLANG",
       {{u".kivLang", false},
        {u"app_de.kivLang", false},
        {u"app_dir.kivLang", true},
        {u"APP_EN-US.KIVLANG", false},
        {u"app_fr.kivlang", false},
        {u"Gr\u00FC\u00DFe.kivLang", false},
        {u"other.kivLang", false}}},
      {"whole name, other case", u"OTHER.KIVLANG", {{u"other.kivLang", false}}},
      {"non-ASCII name", u"gr\u00FC*", {{u"Gr\u00FC\u00DFe.kivLang", false}}},
  };
  for (const bool wide : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (wide ? " (wide)" : " (ANSI)"));
      EXPECT_EQ(inListingOrder(list(dir_.wide(c.namePattern), wide)),
                c.expected);
    }
  }
}

TEST_F(DirListingTest, NothingIsVisitedWhenTheListingCannotStart) {
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "wide" : "ANSI");
    EXPECT_TRUE(list(dir_.wide(u"zzz*.kivLang"), wide).empty());
    EXPECT_TRUE(list(dir_.wide(u"missing/*.kivLang"), wide).empty());
    EXPECT_TRUE(list(dir_.wide(u"app_de.kivLang/*"), wide).empty());
  }
}

TEST_F(DirListingTest, BothSeparatorsWork) {
  const Items expected = {{u"manual_de-ch.chm", false},
                          {u"manual_de.chm", false}};
  const std::u16string base = dir_.path().u16string();  // native separators
  for (const std::u16string separator : {u"/", u"\\"}) {
    EXPECT_EQ(inListingOrder(list(base + separator + u"manual_*", true)),
              expected);
    EXPECT_EQ(inListingOrder(list(base + separator + u"manual_*", false)),
              expected);
  }
}

TEST_F(DirListingTest, EmptyDirectoryPartListsTheCurrentDirectory) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  const Items items = inListingOrder(list(u"manual_*", true));
  std::filesystem::current_path(previous);
  EXPECT_EQ(items,
            (Items{{u"manual_de-ch.chm", false}, {u"manual_de.chm", false}}));
}

TEST_F(DirListingTest, ExceptionFromTheVisitorPassesOn) {
  int visits = 0;
  EXPECT_THROW(listDirectory(dir_.wide(u"*").c_str(), true,
                             [&](const WChar*, bool) {
                               ++visits;
                               throw std::runtime_error("stop");
                             }),
               std::runtime_error);
  EXPECT_EQ(visits, 1);
  // The directory is still usable: nothing stayed open on it.
  EXPECT_EQ(list(dir_.wide(u"other*"), true).size(), 1u);
}

TEST_F(DirListingTest, DefaultPathAgreesWithTheWideListing) {
  Items items;
  listDirectory(dir_.wide(u"app_*").c_str(),
                [&](const WChar* name, bool isDirectory) {
                  items.emplace_back(name, isDirectory);
                });
  EXPECT_EQ(inListingOrder(items),
            inListingOrder(list(dir_.wide(u"app_*"), true)));
  EXPECT_EQ(items.size(), 5u);
}

// The system calls themselves: first, next, the end, close.
TEST_F(DirListingTest, FindCallsWalkTheMatches) {
  sys::FindDataW item{};
  const sys::Handle h =
      sys::findFirstFileW(dir_.wide(u"manual_*").c_str(), &item);
  ASSERT_NE(h, sys::kInvalidHandle);
  Items items{
      {item.fileName, (item.attributes & sys::kFileAttributeDirectory) != 0}};
  while (sys::findNextFileW(h, &item)) {
    items.emplace_back(item.fileName,
                       (item.attributes & sys::kFileAttributeDirectory) != 0);
  }
  EXPECT_EQ(sys::getLastError(), sys::kErrorNoMoreFiles);
  EXPECT_FALSE(sys::findNextFileW(h, &item));  // stays at the end
  EXPECT_TRUE(sys::findClose(h));
  EXPECT_EQ(inListingOrder(items),
            (Items{{u"manual_de-ch.chm", false}, {u"manual_de.chm", false}}));

  sys::FindDataA narrowItem{};
  const sys::Handle ha = sys::findFirstFileA(
      (dir_.path().generic_string() + "/OTHER*").c_str(), &narrowItem);
  ASSERT_NE(ha, sys::kInvalidHandle);
  EXPECT_EQ(std::string(narrowItem.fileName), "other.kivLang");
  EXPECT_EQ(narrowItem.attributes & sys::kFileAttributeDirectory, 0u);
  EXPECT_FALSE(sys::findNextFileA(ha, &narrowItem));
  EXPECT_TRUE(sys::findClose(ha));
}

TEST_F(DirListingTest, FailedStartsSayWhy) {
  sys::FindDataW item{};
  EXPECT_EQ(sys::findFirstFileW(dir_.wide(u"zzz*").c_str(), &item),
            sys::kInvalidHandle);
  EXPECT_EQ(sys::getLastError(), sys::kErrorFileNotFound);
  EXPECT_EQ(sys::findFirstFileW(dir_.wide(u"missing/*").c_str(), &item),
            sys::kInvalidHandle);
  EXPECT_EQ(sys::getLastError(), sys::kErrorPathNotFound);
}

#ifndef _WIN32
// The stand-in's listing order: a-z folded onto A-Z, unit by unit, so the
// catalog comes out the same on every machine.
TEST_F(DirListingTest, StandInListsInFoldedNameOrder) {
  TempDir d;
  for (const char16_t* name :
       {u"b.kivLang", u"_.kivLang", u"A.kivLang", u"a2.kivLang", u"Z.kivLang",
        u"\u00E9.kivLang"}) {
    d.writeFile(name, "");
  }
  const Items expected = {{u"A.kivLang", false}, {u"a2.kivLang", false},
                          {u"b.kivLang", false}, {u"Z.kivLang", false},
                          {u"_.kivLang", false}, {u"\u00E9.kivLang", false}};
  EXPECT_EQ(list(d.wide(u"*.kivLang"), true), expected);
  EXPECT_EQ(list(d.wide(u"*.kivLang"), false), expected);
}

// Symbolic links are followed: a link to a directory is a directory; a
// dangling one is listed as a plain file.
TEST_F(DirListingTest, SymbolicLinksAreFollowed) {
  TempDir d;
  d.makeDirectory(u"realdir");
  d.writeFile(u"realfile", "x");
  std::filesystem::create_directory_symlink(d.path() / "realdir",
                                            d.path() / "linkdir");
  std::filesystem::create_symlink(d.path() / "realfile", d.path() / "linkfile");
  std::filesystem::create_symlink(d.path() / "nowhere", d.path() / "linkgone");
  const Items expected = {{u"linkdir", true},
                          {u"linkfile", false},
                          {u"linkgone", false},
                          {u"realdir", true},
                          {u"realfile", false}};
  EXPECT_EQ(list(d.wide(u"*"), true), expected);
}

// Names beyond the BMP survive both listings (the ANSI code page is UTF-8).
TEST_F(DirListingTest, SupplementaryCharactersSurviveTheAnsiPath) {
  TempDir d;
  d.writeFile(u"app_\U0001F600.kivLang", "");
  const Items expected = {{u"app_\U0001F600.kivLang", false}};
  EXPECT_EQ(list(d.wide(u"app_*"), true), expected);
  EXPECT_EQ(list(d.wide(u"app_*"), false), expected);
  EXPECT_EQ(list(d.wide(u"app_\U0001F600*"), false), expected);
}

// A POSIX name is bytes. Every listed name, UTF-8 or not, names the file
// it came from: the wide path built from it opens, renames and deletes that
// very file, and the narrow listing hands out the same bytes.
TEST_F(DirListingTest, NamesThatAreNotUtf8OpenAgain) {
  const struct {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"latin-1 byte", "a_\xFC.kivLang"},
      {"stray continuations", "a_\x80\xBF.kivLang"},
      {"truncated sequence", "a_\xE2\x82.kivLang"},
      {"truncated at the end", "a_.kivLang\xC3"},
      {"overlong", "a_\xC0\xAF.kivLang"},
      {"encoded surrogate", "a_\xED\xA0\x80.kivLang"},
      {"encoded escape", "a_\xED\xB3\xBC.kivLang"},
      {"FE and FF", "a_\xFE\xFF.kivLang"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir d;
    { std::ofstream(d.path() / c.bytes, std::ios::binary) << c.label; }
    const Items wide = list(d.wide(u"a_*"), true);
    ASSERT_EQ(wide.size(), 1u);
    const WString path = d.wide(wide[0].first);

    const sys::Handle h =
        sys::createFileW(path.c_str(), sys::kGenericRead, sys::kFileShareRead,
                         nullptr, sys::kOpenExisting, 0, 0);
    ASSERT_NE(h, sys::kInvalidHandle) << sys::getLastError();
    char buffer[64] = {};
    std::uint32_t done = 0;
    EXPECT_TRUE(sys::readFile(h, buffer, sizeof(buffer), &done));
    EXPECT_EQ(std::string(buffer, done), c.label);
    EXPECT_TRUE(sys::closeHandle(h));

    // The narrow listing gives the bytes themselves.
    sys::FindDataA item{};
    const sys::Handle find =
        sys::findFirstFileA((d.path().string() + "/a_*").c_str(), &item);
    ASSERT_NE(find, sys::kInvalidHandle);
    EXPECT_EQ(std::string(item.fileName), c.bytes);
    EXPECT_TRUE(sys::findClose(find));

    const WString moved = d.wide(u"moved");
    ASSERT_TRUE(sys::moveFileReplaceW(path.c_str(), moved.c_str()));
    EXPECT_FALSE(std::filesystem::exists(d.path() / c.bytes));
    ASSERT_TRUE(sys::moveFileReplaceW(moved.c_str(), path.c_str()));
    EXPECT_TRUE(std::filesystem::exists(d.path() / c.bytes));
    ASSERT_TRUE(sys::deleteFileW(path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(d.path() / c.bytes));
  }
}

// A wide path with a lone surrogate that no listed name holds names no file:
// every service refuses it with "invalid name" instead of guessing bytes.
TEST_F(DirListingTest, PathsThatNameNoSystemPathAreRefused) {
  TempDir d;
  d.writeFile(u"a_x", "x");
  for (const std::u16string& bad :
       {std::u16string(u"a_\xD800"), std::u16string(u"a_\xDC41"),
        std::u16string(u"a_\xDCC3\xDCBC")}) {
    const WString path = d.wide(bad);
    EXPECT_EQ(
        sys::createFileW(path.c_str(), sys::kGenericRead | sys::kGenericWrite,
                         0, nullptr, sys::kCreateAlways, 0, 0),
        sys::kInvalidHandle);
    EXPECT_EQ(sys::getLastError(), sys::kErrorInvalidName);
    EXPECT_FALSE(sys::deleteFileW(path.c_str()));
    EXPECT_EQ(sys::getLastError(), sys::kErrorInvalidName);
    EXPECT_FALSE(sys::moveFileReplaceW(d.wide(u"a_x").c_str(), path.c_str()));
    EXPECT_EQ(sys::getLastError(), sys::kErrorInvalidName);
    sys::FindDataW item{};
    EXPECT_EQ(sys::findFirstFileW((path + u"/*").c_str(), &item),
              sys::kInvalidHandle);
    EXPECT_EQ(sys::getLastError(), sys::kErrorInvalidName);
    EXPECT_EQ(sys::findFirstFileW((path + u"*").c_str(), &item),
              sys::kInvalidHandle);
    EXPECT_EQ(sys::getLastError(), sys::kErrorInvalidName);
    // For the listing that is nothing to list, not a failure.
    EXPECT_TRUE(list(path + u"*", true).empty());
  }
  // Nothing was created, and the one file is still there.
  EXPECT_EQ(list(d.wide(u"*"), true), (Items{{u"a_x", false}}));
}

// "." and ".." are never listed, and "?" matches exactly one unit.
TEST_F(DirListingTest, DotEntriesAreLeftOut) {
  TempDir d;
  d.writeFile(u"x", "");
  EXPECT_EQ(list(d.wide(u"*"), true), (Items{{u"x", false}}));
  EXPECT_EQ(list(d.wide(u".*"), true), Items{});
  EXPECT_EQ(list(d.wide(u"?"), true), (Items{{u"x", false}}));
}
#endif

}  // namespace
}  // namespace kiv
