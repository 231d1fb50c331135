// SPDX-License-Identifier: MIT
// The directory listing: the system services (findFirstFile*/findNextFile*)
// and listDirectory above them, on the wide and the ANSI path.
#include "platform/dir_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/code_page.h"
#include "platform/name_pattern.h"
#include "platform/platform.h"
#include "temp_dir.h"

namespace kiv {
namespace {

using kiv::testing::TempDir;
using Item = std::pair<std::u16string, bool>;  // name, is a directory
using Items = std::vector<Item>;

Items list(const WString& pattern, bool wide) {
  Items items;
  listDirectory(pattern.c_str(), wide, [&](const WChar* name, bool isDirectory) {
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
      {"capital pattern", u"APP_D*",
       {{u"app_de.kivLang", false}, {u"app_dir.kivLang", true}}},
      {"star for the empty run", u"manual_de*.chm",
       {{u"manual_de-ch.chm", false}, {u"manual_de.chm", false}}},
      {"bare extension", u"*.KIVLANG",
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
      EXPECT_EQ(inListingOrder(list(dir_.wide(c.namePattern), wide)), c.expected);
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
  const Items expected = {{u"manual_de-ch.chm", false}, {u"manual_de.chm", false}};
  const std::u16string base = dir_.path().u16string();  // native separators
  for (const std::u16string separator : {u"/", u"\\"}) {
    EXPECT_EQ(inListingOrder(list(base + separator + u"manual_*", true)), expected);
    EXPECT_EQ(inListingOrder(list(base + separator + u"manual_*", false)), expected);
  }
}

TEST_F(DirListingTest, EmptyDirectoryPartListsTheCurrentDirectory) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  const Items items = inListingOrder(list(u"manual_*", true));
  std::filesystem::current_path(previous);
  EXPECT_EQ(items, (Items{{u"manual_de-ch.chm", false}, {u"manual_de.chm", false}}));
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
  listDirectory(dir_.wide(u"app_*").c_str(), [&](const WChar* name, bool isDirectory) {
    items.emplace_back(name, isDirectory);
  });
  EXPECT_EQ(inListingOrder(items), inListingOrder(list(dir_.wide(u"app_*"), true)));
  EXPECT_EQ(items.size(), 5u);
}

// The system calls themselves: first, next, the end, close.
TEST_F(DirListingTest, FindCallsWalkTheMatches) {
  sys::FindDataW item{};
  const sys::Handle h =
      sys::findFirstFileW(dir_.wide(u"manual_*").c_str(), &item);
  ASSERT_NE(h, sys::kInvalidHandle);
  Items items{{item.fileName, (item.attributes & sys::kFileAttributeDirectory) != 0}};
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
  for (const char16_t* name : {u"b.kivLang", u"_.kivLang", u"A.kivLang",
                               u"a2.kivLang", u"Z.kivLang", u"\u00E9.kivLang"}) {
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
  std::filesystem::create_directory_symlink(d.path() / "realdir", d.path() / "linkdir");
  std::filesystem::create_symlink(d.path() / "realfile", d.path() / "linkfile");
  std::filesystem::create_symlink(d.path() / "nowhere", d.path() / "linkgone");
  const Items expected = {{u"linkdir", true},   {u"linkfile", false},
                          {u"linkgone", false}, {u"realdir", true},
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
