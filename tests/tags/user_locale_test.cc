// SPDX-License-Identifier: MIT
#include "tags/user_locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace kiv {
namespace {

using sys::kLocaleAbbrevCtryName;
using sys::kLocaleAbbrevLangName;
using sys::kLocaleIso3166CtryName;
using sys::kLocaleIso639LangName;

// The value is only passed through: FakeLocale checks that every query receives it, and no answer
// depends on it.
constexpr std::uint32_t kLocale = 0x0807;

// A locale query with canned answers. Like the system's query, it fails when
// the answer and its terminator do not fit; a failed query scribbles over
// the room it was given, so that the code under test cannot rely on what a
// failed query left behind.
class FakeLocale {
 public:
  // The answers are keyed by query type. A type left out of the map makes that query fail, which
  // is how a case forces a fallback.
  explicit FakeLocale(std::map<std::uint32_t, std::string> answers)
      : answers_(std::move(answers)) {}

  // The returned function captures this, so the FakeLocale must stay alive and in place for as
  // long as the query is used.
  LocaleQuery query() {
    return [this](std::uint32_t locale, std::uint32_t type, char* buffer,
                  int size) {
      // Recorded before the outcome is known, so failed queries show up in calls() as well.
      calls_.emplace_back(type, size);
      EXPECT_EQ(locale, kLocale);
      EXPECT_GT(size, 0);
      // EXPECT_GT reports a bad size but does not stop the function. The check here keeps a
      // negative size from turning into a huge std::size_t in memset.
      if (size > 0) std::memset(buffer, 'Q', static_cast<std::size_t>(size));
      auto it = answers_.find(type);
      if (it == answers_.end()) return 0;
      // The length includes the terminator: "US" needs 3 bytes, so it fits a room of 3 and fails
      // in a room of 2. An empty answer returns 1, which is a success and differs from the 0 of a
      // failed query.
      const int needed = static_cast<int>(it->second.size()) + 1;
      if (needed > size) return 0;
      std::memcpy(buffer, it->second.c_str(), static_cast<std::size_t>(needed));
      return needed;
    };
  }

  const std::vector<std::pair<std::uint32_t, int>>& calls() const {
    return calls_;
  }

 private:
  std::map<std::uint32_t, std::string> answers_;
  std::vector<std::pair<std::uint32_t, int>> calls_;
};

using Calls = std::vector<std::pair<std::uint32_t, int>>;

// Each case fixes the queries as well as the tag. A change to the fallback order or to the room
// offered for a query fails the test even if the text stays the same.
struct Case {
  const char* what;
  std::map<std::uint32_t, std::string> answers;
  WString text;
  std::int32_t count;
  Calls calls;  // (type, size) of every query, in order
};

// The sizes follow from one 32-byte buffer. The language query gets all of it, and the country
// gets what is left after the language and a dash: 32 - 2 - 1 = 29 after "en", and 31 after an
// empty language. An abbreviated language is cut to two letters ("ENU" gives "en"), while an
// abbreviated country counts only if it has exactly two. '@' and '[' are the ASCII neighbours of
// 'A' and 'Z', so they catch a range that is off by one.
TEST(UserLocaleTag, BuildsTheTagFromTheAnswers) {
  // These lengths walk up to the end of the buffer. 28 letters, a dash, "US" and the terminator
  // make exactly 32 bytes, so one letter more leaves no room for the country.
  const std::string lang28(28, 'l');
  const std::string lang29(29, 'l');
  const std::string lang30(30, 'l');
  const std::string lang31(31, 'l');
  // With its terminator this needs 33 bytes, so the ISO language query itself fails. There is no
  // wide twin, because the expected text comes from the abbreviation.
  const std::string lang32(32, 'l');
  const WString w28(28, u'l');
  const WString w29(29, u'l');
  const WString w30(30, u'l');
  const WString w31(31, u'l');
  const Case cases[] = {
      {"both ISO answers",
       {{kLocaleIso639LangName, "en"}, {kLocaleIso3166CtryName, "US"}},
       u"en-us",
       2,
       {{kLocaleIso639LangName, 32}, {kLocaleIso3166CtryName, 29}}},
      {"ISO answers in capitals",
       {{kLocaleIso639LangName, "DE"}, {kLocaleIso3166CtryName, "CH"}},
       u"de-ch",
       2,
       {{kLocaleIso639LangName, 32}, {kLocaleIso3166CtryName, 29}}},
      {"abbreviated names only",
       {{kLocaleAbbrevLangName, "ENU"}, {kLocaleAbbrevCtryName, "USA"}},
       u"en",
       1,
       {{kLocaleIso639LangName, 32},
        {kLocaleAbbrevLangName, 32},
        {kLocaleIso3166CtryName, 29},
        {kLocaleAbbrevCtryName, 29}}},
      {"two-letter abbreviated country",
       {{kLocaleAbbrevLangName, "ENU"}, {kLocaleAbbrevCtryName, "US"}},
       u"en-us",
       2,
       {{kLocaleIso639LangName, 32},
        {kLocaleAbbrevLangName, 32},
        {kLocaleIso3166CtryName, 29},
        {kLocaleAbbrevCtryName, 29}}},
      {"one-letter abbreviated country is dropped",
       {{kLocaleIso639LangName, "en"}, {kLocaleAbbrevCtryName, "U"}},
       u"en",
       1,
       {{kLocaleIso639LangName, 32},
        {kLocaleIso3166CtryName, 29},
        {kLocaleAbbrevCtryName, 29}}},
      {"short abbreviated language",
       {{kLocaleAbbrevLangName, "E"}},
       u"e",
       1,
       {{kLocaleIso639LangName, 32},
        {kLocaleAbbrevLangName, 32},
        {kLocaleIso3166CtryName, 30},
        {kLocaleAbbrevCtryName, 30}}},
      {"only the ISO country",
       {{kLocaleIso3166CtryName, "US"}},
       u"-us",
       2,
       {{kLocaleIso639LangName, 32},
        {kLocaleAbbrevLangName, 32},
        {kLocaleIso3166CtryName, 31}}},
      {"every query fails",
       {},
       u"",
       1,
       {{kLocaleIso639LangName, 32},
        {kLocaleAbbrevLangName, 32},
        {kLocaleIso3166CtryName, 31},
        {kLocaleAbbrevCtryName, 31}}},
      {"empty ISO country: no dash, no fallback",
       {{kLocaleIso639LangName, "fr"},
        {kLocaleIso3166CtryName, ""},
        {kLocaleAbbrevCtryName, "FR"}},
       u"fr",
       1,
       {{kLocaleIso639LangName, 32}, {kLocaleIso3166CtryName, 29}}},
      {"ISO language takes precedence over the abbreviation",
       {{kLocaleIso639LangName, "nb"}, {kLocaleAbbrevLangName, "NOR"}},
       u"nb",
       1,
       {{kLocaleIso639LangName, 32},
        {kLocaleIso3166CtryName, 29},
        {kLocaleAbbrevCtryName, 29}}},
      {"only A-Z are lowered, bytes widen unchanged",
       {{kLocaleIso639LangName, "Ab\xC4@["}, {kLocaleIso3166CtryName, "Z9"}},
       WString{u'a', u'b', 0x00C4, u'@', u'[', u'-', u'z', u'9'},
       2,
       {{kLocaleIso639LangName, 32}, {kLocaleIso3166CtryName, 26}}},
      {"country fits the room exactly",
       {{kLocaleIso639LangName, lang28}, {kLocaleIso3166CtryName, "US"}},
       w28 + u"-us",
       2,
       {{kLocaleIso639LangName, 32}, {kLocaleIso3166CtryName, 3}}},
      {"country one byte too long for the room",
       {{kLocaleIso639LangName, lang29},
        {kLocaleIso3166CtryName, "US"},
        {kLocaleAbbrevCtryName, "US"}},
       w29,
       1,
       {{kLocaleIso639LangName, 32},
        {kLocaleIso3166CtryName, 2},
        {kLocaleAbbrevCtryName, 2}}},
      {"room for the terminator only",
       {{kLocaleIso639LangName, lang30}, {kLocaleIso3166CtryName, "US"}},
       w30,
       1,
       {{kLocaleIso639LangName, 32},
        {kLocaleIso3166CtryName, 1},
        {kLocaleAbbrevCtryName, 1}}},
      // With 31 bytes of language the "-" takes the last byte: no room is
      // left, and the country is not asked for at all (a query of size 0
      // would be a size query).
      {"no room left for the country",
       {{kLocaleIso639LangName, lang31}, {kLocaleIso3166CtryName, "US"}},
       w31,
       1,
       {{kLocaleIso639LangName, 32}}},
      {"language too long for the buffer falls back",
       {{kLocaleIso639LangName, lang32},
        {kLocaleAbbrevLangName, "FRA"},
        {kLocaleIso3166CtryName, "FR"}},
       u"fr-fr",
       2,
       {{kLocaleIso639LangName, 32},
        {kLocaleAbbrevLangName, 32},
        {kLocaleIso3166CtryName, 29}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fake for each case starts with an empty call list, and as a named local it outlives
    // the query handed out below.
    FakeLocale fake(c.answers);
    const LangTag tag = userLocaleTagWith(kLocale, fake.query());
    EXPECT_EQ(WString(tag.getText()), c.text);
    EXPECT_EQ(tag.getCount(), c.count);
    // Emptiness goes by the text and not by the count: the empty tag still counts one subtag, and
    // "-us" is not empty although its first subtag is.
    EXPECT_EQ(tag.isEmpty(), c.text.empty());
    EXPECT_EQ(fake.calls(), c.calls);
  }
}

TEST(UserLocaleTag, OnlyCountryGivesEmptyPrimarySubtag) {
  FakeLocale fake({{kLocaleIso3166CtryName, "US"}});
  const LangTag tag = userLocaleTagWith(kLocale, fake.query());
  // Stops before the subtags are read if the dash did not split the text. The leading dash is what
  // keeps "us" from being taken for the language.
  ASSERT_EQ(tag.getCount(), 2);
  EXPECT_EQ(WString(tag.getSubtag(0)), u"");
  EXPECT_EQ(WString(tag.getSubtag(1)), u"us");
  EXPECT_FALSE(tag.isEmpty());
}

// A query that claims success without a terminator inside the room, or
// with more bytes than it was given, is treated as a failed query.
TEST(UserLocaleTag, MisbehavingQueryCountsAsFailure) {
  // Both language queries fill the whole room with 'A' and report success, yet leave no terminator
  // in it. They must count as failed, so no 'a' may reach the tag, and only the well-formed
  // country answer remains.
  const LocaleQuery unterminated = [](std::uint32_t, std::uint32_t type,
                                      char* buffer, int size) {
    std::memset(buffer, 'A', static_cast<std::size_t>(size));
    if (type == kLocaleIso3166CtryName) {
      std::memcpy(buffer, "CA", 3);
      return 3;
    }
    // The returned size alone looks valid, as an answer may fill its room exactly. Only the last
    // byte, 'A' instead of 0, shows that the answer is bad.
    return size;
  };
  EXPECT_EQ(WString(userLocaleTagWith(kLocale, unterminated).getText()),
            u"-ca");

  // The ISO language answer is good and every other query reports one byte more than its room. The
  // country is then dropped together with its dash, which leaves "it".
  const LocaleQuery overlong = [](std::uint32_t, std::uint32_t type,
                                  char* buffer, int size) {
    buffer[0] = '\0';
    if (type == kLocaleIso639LangName) {
      std::memcpy(buffer, "it", 3);
      return 3;
    }
    return size + 1;
  };
  EXPECT_EQ(WString(userLocaleTagWith(kLocale, overlong).getText()), u"it");

  // A negative result is a failure just like 0, so a test for nonzero would not be enough. With
  // all queries failing, the tag is empty.
  const LocaleQuery negative = [](std::uint32_t, std::uint32_t, char*, int) {
    return -5;
  };
  EXPECT_TRUE(userLocaleTagWith(kLocale, negative).isEmpty());
}

// The system's own query.
#ifndef _WIN32
class EnvironmentLocale : public ::testing::Test {
 protected:
  // Removes the variables that could carry the locale of the machine running the test, so that
  // each case starts from a known environment.
  void SetUp() override {
    for (const char* name : kNames) {
      const char* v = std::getenv(name);
      // The value is copied before unsetenv, since the pointer from getenv may not stay valid
      // after the environment changes. An empty optional records that the variable was not set,
      // which differs from being set to an empty string.
      saved_.emplace_back(v ? std::optional<std::string>(v) : std::nullopt);
      ::unsetenv(name);
    }
  }
  void TearDown() override {
    // saved_ was filled in the order of kNames, so the same index pairs a name with its old value.
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      if (saved_[i]) {
        ::setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        ::unsetenv(kNames[i]);
      }
    }
  }
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

// Goes through the real query instead of the fake. LC_ALL is set before the locale is asked for,
// and it overrides the other two variables. The encoding part after the dot does not reach the
// tag, and "C" names no language, so its tag is empty.
TEST_F(EnvironmentLocale, TagOfTheUsersLocale) {
  struct EnvCase {
    const char* value;
    WString text;
  };
  const EnvCase cases[] = {
      {"de_CH.UTF-8", u"de-ch"},
      {"C", u""},
      {"fr", u"fr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ::setenv("LC_ALL", c.value, 1);
    const LangTag tag = userLocaleTag(sys::getUserDefaultLCID());
    EXPECT_EQ(WString(tag.getText()), c.text);
  }
}
#else
std::string narrow(const WChar* s) {
  std::string out;
  for (; *s; ++s) out.push_back(static_cast<char>(*s));
  return out;
}

// The answer depends on the machine's settings, so only what holds for every locale is checked: no
// capitals from A to Z, and a bounded length.
TEST(SystemLocale, TagOfTheUsersLocaleIsLowerCase) {
  const LangTag tag = userLocaleTag(sys::getUserDefaultLCID());
  const std::string text = narrow(tag.getText());
  for (char ch : text) EXPECT_FALSE(ch >= 'A' && ch <= 'Z') << text;
  // 31 characters and the terminator fill the 32-byte buffer in which the tag is built.
  EXPECT_LE(text.size(), 31u);
}
#endif

}  // namespace
}  // namespace kiv
