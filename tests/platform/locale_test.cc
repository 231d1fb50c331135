// SPDX-License-Identifier: MIT
// The user's locale: getUserDefaultLCID and getLocaleInfoA.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace kiv::sys {
namespace {

// Asks one locale query with a roomy buffer; nullopt when it fails.
std::optional<std::string> query(std::uint32_t type) {
  char buffer[32];
  std::memset(buffer, 'X', sizeof buffer);
  const int n =
      getLocaleInfoA(getUserDefaultLCID(), type, buffer, sizeof buffer);
  if (n == 0) return std::nullopt;
  // The count includes the terminator, which must be where it says.
  EXPECT_GE(n, 1);
  EXPECT_EQ(buffer[n - 1], '\0');
  return std::string(buffer, static_cast<std::size_t>(n - 1));
}

#ifndef _WIN32

// Sets the three variables the stand-in reads and restores them afterwards.
class LocaleEnvironment : public ::testing::Test {
 protected:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      const char* v = std::getenv(kNames[i]);
      saved_[i] = v != nullptr ? std::optional<std::string>(v) : std::nullopt;
    }
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i)
      set(i, saved_[i] ? saved_[i]->c_str() : nullptr);
  }
  // nullptr unsets the variable.
  static void set(int i, const char* value) {
    if (value == nullptr) {
      ::unsetenv(kNames[i]);
    } else {
      ::setenv(kNames[i], value, 1);
    }
  }
  static void setAll(const char* lcAll, const char* lcMessages,
                     const char* lang) {
    set(0, lcAll);
    set(1, lcMessages);
    set(2, lang);
  }

 private:
  std::optional<std::string> saved_[3];
};

struct LocaleCase {
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  std::optional<std::string> language;
  std::optional<std::string> country;
};

TEST_F(LocaleEnvironment, PartsOfTheFirstNonEmptyVariable) {
  const std::nullopt_t none = std::nullopt;
  const LocaleCase cases[] = {
      {nullptr, nullptr, "de_CH.UTF-8", "de", "CH"},
      {"", "", "fr_FR", "fr", "FR"},
      {"en_US.UTF-8", "it_IT", "de_DE", "en", "US"},
      {nullptr, "pt_BR@euro", "de_DE", "pt", "BR"},
      {nullptr, nullptr, "sr_RS.UTF-8@latin", "sr", "RS"},
      {nullptr, nullptr, "en_us", "en", "us"},  // case as given
      {nullptr, nullptr, "de", "de", none},
      {nullptr, nullptr, "de.UTF-8@euro", "de", none},
      {nullptr, nullptr, "_US", none, "US"},
      {nullptr, nullptr, "de_", "de", none},
      // "C" and "POSIX" name no locale, whatever follows them, and hide
      // the variables after them.
      {"C", nullptr, "de_DE", none, none},
      {"POSIX", nullptr, nullptr, none, none},
      {nullptr, "C.UTF-8", "de_DE", none, none},
      {nullptr, nullptr, nullptr, none, none},
      {"", "", "", none, none},
      // Parts that cannot be ISO codes are not answered.
      {nullptr, nullptr, "verylonglanguage_US", none, "US"},
      {nullptr, nullptr, "de_C-H", "de", none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "(unset)") + " / " +
                 (c.lcMessages ? c.lcMessages : "(unset)") + " / " +
                 (c.lang ? c.lang : "(unset)"));
    setAll(c.lcAll, c.lcMessages, c.lang);
    EXPECT_EQ(query(kLocaleIso639LangName), c.language);
    EXPECT_EQ(query(kLocaleIso3166CtryName), c.country);
    // The abbreviated names have no source on POSIX.
    EXPECT_EQ(query(kLocaleAbbrevLangName), std::nullopt);
    EXPECT_EQ(query(kLocaleAbbrevCtryName), std::nullopt);
  }
}

TEST_F(LocaleEnvironment, TheEnvironmentIsReadAtEachCall) {
  setAll(nullptr, nullptr, "de_CH");
  EXPECT_EQ(query(kLocaleIso639LangName), "de");
  setAll(nullptr, nullptr, "fr_CA");
  EXPECT_EQ(query(kLocaleIso639LangName), "fr");
}

struct BufferCase {
  int size;
  int result;
  std::uint32_t lastError;
};

// The answer with its terminator fits or nothing is answered; size 0 asks
// for the size, as on Win32.
TEST_F(LocaleEnvironment, BufferSizeIsRespected) {
  setAll(nullptr, nullptr, "deu_CHE");
  const BufferCase cases[] = {
      {32, 4, 0},
      {4, 4, 0},
      {3, 0, kErrorInsufficientBuffer},
      {1, 0, kErrorInsufficientBuffer},
      {0, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    char buffer[8];
    std::memset(buffer, 'X', sizeof buffer);
    setLastError(77);
    EXPECT_EQ(getLocaleInfoA(getUserDefaultLCID(), kLocaleIso639LangName,
                             buffer, c.size),
              c.result);
    EXPECT_EQ(getLastError(), c.lastError);
    if (c.result > 0 && c.size > 0) {
      EXPECT_STREQ(buffer, "deu");
    }
    // Nothing is written beyond the room given.
    for (int i = c.size; i < 8; ++i) EXPECT_EQ(buffer[i], 'X') << i;
  }
}

TEST_F(LocaleEnvironment, OnlyTheUserLocaleIsKnown) {
  setAll(nullptr, nullptr, "de_CH");
  char buffer[32];
  EXPECT_EQ(getLocaleInfoA(getUserDefaultLCID() + 1, kLocaleIso639LangName,
                           buffer, sizeof buffer),
            0);
  EXPECT_NE(getLastError(), 0u);
  EXPECT_EQ(getLocaleInfoA(getUserDefaultLCID(), 0x1234, buffer, sizeof buffer),
            0);
}

#else

// On Windows the answers are the system's; check their form only.
TEST(Locale, SystemAnswersHaveTheIsoForm) {
  const auto language = query(kLocaleIso639LangName);
  ASSERT_TRUE(language.has_value());
  EXPECT_GE(language->size(), 2u);
  EXPECT_LE(language->size(), 3u);
  const auto country = query(kLocaleIso3166CtryName);
  ASSERT_TRUE(country.has_value());
  EXPECT_EQ(country->size(), 2u);
}

TEST(Locale, BufferSizeIsRespected) {
  const auto language = query(kLocaleIso639LangName);
  ASSERT_TRUE(language.has_value());
  char buffer[1] = {'X'};
  EXPECT_EQ(
      getLocaleInfoA(getUserDefaultLCID(), kLocaleIso639LangName, buffer, 1),
      0);
  EXPECT_EQ(getLastError(), kErrorInsufficientBuffer);
  EXPECT_EQ(
      getLocaleInfoA(getUserDefaultLCID(), kLocaleIso639LangName, nullptr, 0),
      static_cast<int>(language->size()) + 1);
}

#endif

}  // namespace
}  // namespace kiv::sys
