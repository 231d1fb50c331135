// SPDX-License-Identifier: MIT
#include "tags/local_file_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dir_listing.h"
#include "platform/platform.h"
#include "support/temp_dir.h"

namespace kiv {
namespace {

namespace fs = std::filesystem;

std::string narrow(const WString& s) {
  std::string out;
  for (WChar c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// Companion files in a directory of the test's own.
class LocalFileSearchTest : public ::testing::Test {
 protected:
  void touch(const WString& name) {
    std::ofstream out(dir_ / fs::path(name));
    out << "companion";
    ASSERT_TRUE(out.good()) << narrow(name);
  }
  void makeDir(const WString& name) {
    fs::create_directory(dir_ / fs::path(name));
  }
  // Empties the directory.
  void clear() {
    for (const auto& entry : fs::directory_iterator(dir_))
      fs::remove_all(entry.path());
  }

  WString dir() const { return dir_.u16string(); }
  WString pathOf(const WString& name) const {
    return dir() + sys::kPathSeparator + name;
  }

  // Every path of the search, in ranked order.
  static std::vector<WString> paths(LocalFileSearch& search) {
    std::vector<WString> out;
    while (search.advance()) out.emplace_back(search.currentPath());
    return out;
  }

  std::vector<WString> search(const WString& directory, const char16_t* prefix,
                              const char16_t* suffix, const char16_t* tag) {
    LocalFileSearch s(directory.c_str(), prefix, suffix, LangTag(tag));
    return paths(s);
  }
  std::vector<WString> search(const char16_t* tag) {
    return search(dir(), u"manual_", u".chm", tag);
  }

  test::TempDir temp_{"tags"};
  const fs::path& dir_ = temp_.path();
};

TEST_F(LocalFileSearchTest, RanksByScoreThenSubtagsThenName) {
  for (const WString name :
       {u"manual_de-at.chm", u"manual_de-ch.chm", u"manual_en-us.chm",
        u"manual_de.chm", u"manual_fr.chm", u"other_de.chm"}) {
    touch(name);
  }
  // de is the candidate's leading part: full score, fewer subtags.
  EXPECT_EQ(search(u"de-ch"),
            (std::vector<WString>{pathOf(u"manual_de.chm"),
                                  pathOf(u"manual_de-ch.chm"),
                                  pathOf(u"manual_de-at.chm")}));
  // All three score 1 for de; fewer subtags come first, then the name.
  EXPECT_EQ(search(u"de"), (std::vector<WString>{pathOf(u"manual_de.chm"),
                                                 pathOf(u"manual_de-at.chm"),
                                                 pathOf(u"manual_de-ch.chm")}));
  EXPECT_EQ(search(u"en-us"),
            (std::vector<WString>{pathOf(u"manual_en-us.chm")}));
  EXPECT_TRUE(search(u"it").empty());
}

TEST_F(LocalFileSearchTest, FewerSubtagsBeatTheName) {
  for (const WString name :
       {u"manual_de-at-x.chm", u"manual_de-ch.chm", u"manual_de.chm"}) {
    touch(name);
  }
  EXPECT_EQ(search(u"de"),
            (std::vector<WString>{pathOf(u"manual_de.chm"),
                                  pathOf(u"manual_de-ch.chm"),
                                  pathOf(u"manual_de-at-x.chm")}));
}

TEST_F(LocalFileSearchTest, NamesCompareWithCapitalsAsSmallLetters) {
  for (const WString name : {u"manual_de-c.chm", u"manual_de-B.chm",
                             u"manual_de-a.chm", u"manual_de-_.chm"}) {
    touch(name);
  }
  // '_' (0x5F) sorts after 'B' (0x42) but before 'b' (0x62).
  EXPECT_EQ(search(u"de"),
            (std::vector<WString>{
                pathOf(u"manual_de-_.chm"), pathOf(u"manual_de-a.chm"),
                pathOf(u"manual_de-B.chm"), pathOf(u"manual_de-c.chm")}));
}

TEST_F(LocalFileSearchTest, FullTiesKeepListingOrder) {
  touch(u"manual_de.chm");
  touch(u"manual_de.CHM");
  touch(u"manual_DE.chm");  // listed too, but scores 0
  std::vector<WString> listed;
  const WString pattern = dir() + sys::kPathSeparator + u"manual_de*.chm";
  listDirectory(pattern.c_str(), [&](const WChar* name, bool) {
    const WString n(name);
    if (n != u"manual_DE.chm") listed.push_back(pathOf(n));
  });
  if (listed.size() < 2) {
    GTEST_SKIP() << "the file system does not keep names that differ in case";
  }
  EXPECT_EQ(search(u"de"), listed);
}

// Which names count as hits: each scene in the directory alone, then its
// searches (a tag and the names found, in order).
TEST_F(LocalFileSearchTest, WhatCountsAsAHit) {
  struct Search {
    const char16_t* tag;
    std::vector<WString> hits;
  };
  struct Scene {
    const char* what;
    std::vector<WString> files;
    std::vector<WString> directories;
    std::vector<Search> searches;
  };
  const Scene scenes[] = {
      // The candidate's primary subtag is empty, so the listing takes every
      // manual_*.chm; manual_.chm has no language part and must not become
      // a hit (its empty tag would otherwise score 2 against -us). The
      // empty candidate agrees with -us over its one (empty) subtag.
      {"nothing between prefix and suffix is no hit",
       {u"manual_.chm", u"manual_-us.chm"},
       {},
       {{u"-us", {u"manual_-us.chm"}}, {u"", {u"manual_-us.chm"}}}},
      {"the language part is case-significant",
       {u"manual_DE.chm"},
       {},
       {{u"de", {}}, {u"DE", {u"manual_DE.chm"}}}},
      // The path keeps the name as listed.
      {"suffix and prefix are case-blind",
       {u"manual_de.CHM", u"MANUAL_fr.chm"},
       {},
       {{u"de", {u"manual_de.CHM"}}, {u"fr-fr", {u"MANUAL_fr.chm"}}}},
      {"directories are dropped",
       {u"manual_de-ch.chm"},
       {u"manual_de.chm"},
       {{u"de", {u"manual_de-ch.chm"}}}},
  };
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.what);
    clear();
    for (const WString& name : scene.files) touch(name);
    for (const WString& name : scene.directories) makeDir(name);
    for (const Search& s : scene.searches) {
      std::vector<WString> expected;
      for (const WString& name : s.hits) expected.push_back(pathOf(name));
      EXPECT_EQ(search(s.tag), expected) << narrow(s.tag);
    }
  }
}

TEST_F(LocalFileSearchTest, OneTrailingSeparatorIsDropped) {
  touch(u"manual_de.chm");
  const std::vector<WString> plain = {pathOf(u"manual_de.chm")};
  EXPECT_EQ(search(dir() + u"/", u"manual_", u".chm", u"de"), plain);
  EXPECT_EQ(search(dir() + u"\\", u"manual_", u".chm", u"de"), plain);
  // Of two separators only the last goes: the paths hold two in a row.
  EXPECT_EQ(search(dir() + u"//", u"manual_", u".chm", u"de"),
            (std::vector<WString>{dir() + u"/" + sys::kPathSeparator +
                                  u"manual_de.chm"}));
  EXPECT_EQ(search(dir() + u"\\\\", u"manual_", u".chm", u"de"),
            (std::vector<WString>{dir() + u"\\" + sys::kPathSeparator +
                                  u"manual_de.chm"}));
}

TEST_F(LocalFileSearchTest, MissingDirectoryGivesNoHits) {
  LocalFileSearch s((dir() + u"/missing").c_str(), u"manual_", u".chm",
                    LangTag(u"de"));
  EXPECT_EQ(s.currentPath(), nullptr);
  EXPECT_FALSE(s.advance());
  EXPECT_EQ(s.currentPath(), nullptr);
  EXPECT_FALSE(s.advance());
}

TEST_F(LocalFileSearchTest, CursorStaysPastTheEnd) {
  touch(u"manual_de.chm");
  touch(u"manual_de-ch.chm");
  LocalFileSearch s(dir().c_str(), u"manual_", u".chm", LangTag(u"de"));
  EXPECT_EQ(s.currentPath(), nullptr);  // before the first hit
  ASSERT_TRUE(s.advance());
  EXPECT_EQ(WString(s.currentPath()), pathOf(u"manual_de.chm"));
  ASSERT_TRUE(s.advance());
  EXPECT_EQ(WString(s.currentPath()), pathOf(u"manual_de-ch.chm"));
  EXPECT_FALSE(s.advance());
  EXPECT_FALSE(s.advance());
  EXPECT_EQ(s.currentPath(), nullptr);
}

TEST_F(LocalFileSearchTest, PrivateUseAndEmptyAffixes) {
  touch(u"x-abc-de");
  touch(u"x-abd");
  // No prefix, no suffix: the whole name is the tag.
  EXPECT_EQ(search(dir(), u"", u"", u"x-abc"),
            (std::vector<WString>{pathOf(u"x-abc-de")}));
}

}  // namespace
}  // namespace kiv
