// SPDX-License-Identifier: MIT
#include "tags/lang_tag.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace kiv {
namespace {

// Copies each subtag into a string of its own, so the result compares by value and stays valid
// after the tag is parsed again or destroyed. Its length is getCount(), so comparing two results
// also compares their counts.
std::vector<WString> subtagsOf(const LangTag& tag) {
  std::vector<WString> out;
  for (std::int32_t i = 0; i < tag.getCount(); ++i) {
    out.emplace_back(tag.getSubtag(i));
  }
  return out;
}

// Casts each UTF-16 unit to a char, which keeps ASCII only. That is enough here, because the
// result goes into trace labels and the tables hold ASCII tags.
std::string narrow(const WString& s) { return std::string(s.begin(), s.end()); }

struct ParseCase {
  const char16_t* text;
  std::vector<WString> subtags;
};

// A leading x or X keeps the dash right after it, so "x-abc-de" gives "x-abc" and "de", and "x--a"
// gives "x-" and "a". The rule holds only at the very start of the text and for that one letter:
// "en-x-abc", "-x-a" and "xx-a" split at every dash.
TEST(LangTagParse, SplitsAtDashesWithPrivateUseRule) {
  const ParseCase cases[] = {
      {u"en-us", {u"en", u"us"}},
      {u"de", {u"de"}},
      {u"", {u""}},
      {u"x-abc-de", {u"x-abc", u"de"}},
      {u"X-abc", {u"X-abc"}},
      {u"y-abc", {u"y", u"abc"}},
      {u"en-x-abc", {u"en", u"x", u"abc"}},
      {u"x", {u"x"}},
      {u"x-", {u"x-"}},
      {u"x--a", {u"x-", u"a"}},
      {u"X", {u"X"}},
      {u"xx-a", {u"xx", u"a"}},
      {u"en-", {u"en", u""}},
      {u"a--b", {u"a", u"", u"b"}},
      {u"-", {u"", u""}},
      {u"-x-a", {u"", u"x", u"a"}},
      {u"EN-Us-Latn", {u"EN", u"Us", u"Latn"}},
      {u"no dashes at all", {u"no dashes at all"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(narrow(c.text));
    LangTag tag(c.text);
    // There is one subtag more than there are splitting dashes, because empty pieces count too:
    // "a--b" has two dashes and three subtags, and the empty text still has one.
    EXPECT_EQ(tag.getCount(), static_cast<std::int32_t>(c.subtags.size()));
    EXPECT_EQ(subtagsOf(tag), c.subtags);
    EXPECT_EQ(WString(tag.getPrimarySubtag()), c.subtags[0]);
    // The text is kept exactly as given.
    EXPECT_EQ(WString(tag.getText()), WString(c.text));
    EXPECT_EQ(tag.isEmpty(), WString(c.text).empty());
  }
}

TEST(LangTagParse, KeepsNonAsciiUnitsUntouched) {
  // An array built from single units needs its own terminating 0. The last two units before it are
  // a surrogate pair, which must come through as two unchanged units in one subtag.
  const char16_t text[] = {u'd', 0x00E9, u'-', 0xD83D, 0xDE00, 0};
  LangTag tag(text);
  // ASSERT stops the test here on a wrong count, before getSubtag(1) asks for a subtag that may
  // not exist.
  ASSERT_EQ(tag.getCount(), 2);
  EXPECT_EQ(WString(tag.getSubtag(0)), (WString{u'd', 0x00E9}));
  EXPECT_EQ(WString(tag.getSubtag(1)), (WString{0xD83D, 0xDE00}));
}

TEST(LangTagParse, DefaultTagIsTheEmptyTag) {
  LangTag tag;
  EXPECT_TRUE(tag.isEmpty());
  EXPECT_EQ(tag.getCount(), 1);
  EXPECT_EQ(WString(tag.getPrimarySubtag()), u"");
  // The default tag holds one empty subtag. It differs from "en" in the first place compared, so
  // the score is 0 and not the tag's own count.
  EXPECT_EQ(tag.matchLength(LangTag(u"en")), 0);
}

TEST(LangTagParse, ReparseReplacesEverything) {
  LangTag tag(u"a-b-c-d");
  // Going from four subtags to one shows that parse() drops the old list instead of adding to it.
  tag.parse(u"x-q");
  EXPECT_EQ(tag.getCount(), 1);
  EXPECT_EQ(WString(tag.getText()), u"x-q");
  EXPECT_EQ(WString(tag.getPrimarySubtag()), u"x-q");
  tag.parse(u"");
  EXPECT_TRUE(tag.isEmpty());
  EXPECT_EQ(tag.getCount(), 1);
}

TEST(LangTagCopy, CopyIsDeepAndSurvivesTheSource) {
  // Declared outside the block so that it outlives the source it is assigned from.
  LangTag copy;
  {
    auto source = std::make_unique<LangTag>(u"de-ch-1901");
    LangTag constructed(*source);
    copy.assign(*source);
    // Changing the source and then destroying it covers two kinds of sharing: a copy that read the
    // source's text would now show "fr", and one that kept pointers into it would dangle after the
    // reset.
    source->parse(u"fr");
    EXPECT_EQ(WString(constructed.getText()), u"de-ch-1901");
    EXPECT_EQ(constructed.getCount(), 3);
    source.reset();
    EXPECT_EQ(subtagsOf(constructed),
              (std::vector<WString>{u"de", u"ch", u"1901"}));
  }
  EXPECT_EQ(WString(copy.getText()), u"de-ch-1901");
  EXPECT_EQ(subtagsOf(copy), (std::vector<WString>{u"de", u"ch", u"1901"}));
}

TEST(LangTagCopy, AssignReturnsItselfAndSelfAssignmentKeepsTheTag) {
  LangTag tag(u"en-us");
  LangTag other(u"a-b-c");
  EXPECT_EQ(&tag.assign(other), &tag);
  EXPECT_EQ(tag.getCount(), 3);
  // The reference names the same object, so both assignments below have the target as their
  // source. An assign() that cleared the target before reading the source would lose "a-b-c" here.
  const LangTag& alias = tag;
  tag.assign(alias);
  tag = alias;
  EXPECT_EQ(WString(tag.getText()), u"a-b-c");
  EXPECT_EQ(subtagsOf(tag), (std::vector<WString>{u"a", u"b", u"c"}));
  // A shorter source leaves no stale subtags behind.
  tag = LangTag(u"z");
  EXPECT_EQ(tag.getCount(), 1);
  EXPECT_EQ(subtagsOf(tag), (std::vector<WString>{u"z"}));
}

struct ScoreCase {
  const char16_t* self;
  const char16_t* other;
  std::int32_t score;
};

// The score counts equal subtags from the front, but when other runs out with all of its subtags
// matched, it is self's whole count. So "a-b-c" scores 3 against "a" but 2 against "a-b-d", and
// "en" scores 1 against "en-us". Swapping the two tags can change the result. Case matters, and
// "x-abc" is compared as a single subtag, hence 0 against "x-abd".
TEST(LangTagMatchLength, CountsEqualLeadingSubtagsOrOwnCount) {
  const ScoreCase cases[] = {
      {u"en-us", u"en-us", 2},
      {u"en-us", u"en", 2},
      {u"en", u"en-us", 1},
      {u"en-us", u"en-gb", 1},
      {u"en-us", u"de-de", 0},
      {u"en-us", u"EN-us", 0},
      {u"en", u"EN", 0},
      {u"a-b-c", u"a-b-d", 2},
      {u"a-b-c", u"a", 3},
      {u"a-b", u"a-b-c-d", 2},
      {u"x-abc-de", u"x-abc", 2},
      {u"x-abc", u"x-abd", 0},
      {u"", u"", 1},
      {u"", u"en", 0},
      {u"-", u"", 2},
      {u"en-", u"en", 2},
      {u"en-", u"en-us", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(narrow(c.self) + " against " + narrow(c.other));
    EXPECT_EQ(LangTag(c.self).matchLength(LangTag(c.other)), c.score);
  }
}

// One row per pair of tags, one expectation per mode, in the order of kModes.
constexpr std::int32_t kModes[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};

struct ModeCase {
  const char16_t* self;
  const char16_t* other;
  bool expected[9];
};

// Only the columns for 1, 4 and 6 may differ from the column for 2. For "en" against "en-us", mode
// 2 fails because other is the longer tag, mode 1 needs just the equal first subtag, mode 4
// accepts a prefix in either direction, and mode 6 wants equal lists.
TEST(LangTagMatches, EveryModeAgainstPairsOfTags) {
  //                        0      1      2      3      4      5      6      7
  //                        -1
  const ModeCase cases[] = {
      {u"en-us",
       u"en-us",
       {true, true, true, true, true, true, true, true, true}},
      {u"en-us",
       u"en",
       {true, true, true, true, true, true, false, true, true}},
      {u"en",
       u"en-us",
       {false, true, false, false, true, false, false, false, false}},
      {u"en-us",
       u"en-gb",
       {false, true, false, false, false, false, false, false, false}},
      {u"en-us",
       u"de-de",
       {false, false, false, false, false, false, false, false, false}},
      {u"en",
       u"EN",
       {false, false, false, false, false, false, false, false, false}},
      {u"en", u"en", {true, true, true, true, true, true, true, true, true}},
      {u"a-b-c",
       u"a-b-d",
       {false, true, false, false, false, false, false, false, false}},
      {u"a-b-c",
       u"a-b",
       {true, true, true, true, true, true, false, true, true}},
      {u"a-b",
       u"a-b-c",
       {false, true, false, false, true, false, false, false, false}},
      {u"", u"", {true, true, true, true, true, true, true, true, true}},
  };
  for (const auto& c : cases) {
    const LangTag self(c.self);
    const LangTag other(c.other);
    // The index m runs through kModes and expected together, so a mode added to one needs an entry
    // at the same place in the other.
    for (std::size_t m = 0; m < std::size(kModes); ++m) {
      SCOPED_TRACE(narrow(c.self) + " against " + narrow(c.other) + ", mode " +
                   std::to_string(kModes[m]));
      EXPECT_EQ(self.matches(other, matchModeFromValue(kModes[m])),
                c.expected[m]);
    }
  }
}

TEST(LangTagMatches, UnlistedModesBehaveAsModeTwo) {
  const char16_t* pairs[][2] = {{u"en-us", u"en"},
                                {u"en", u"en-us"},
                                {u"en-us", u"en-gb"},
                                {u"a-b-c", u"a-b-c"}};
  for (const auto& p : pairs) {
    const LangTag self(p[0]);
    const LangTag other(p[1]);
    // The reference result comes from the enumerator itself, without the integer mapping. The four
    // pairs give true, false, false and true, so both outcomes are compared.
    const bool mode2 = self.matches(other, MatchMode::kOtherIsPrefix);
    for (std::int32_t mode :
         {0, 3, 5, 7, 8, 100, -1, -6, INT32_MIN, INT32_MAX}) {
      SCOPED_TRACE(narrow(p[0]) + " against " + narrow(p[1]) + ", mode " +
                   std::to_string(mode));
      EXPECT_EQ(self.matches(other, matchModeFromValue(mode)), mode2);
    }
  }
}

}  // namespace
}  // namespace kiv
