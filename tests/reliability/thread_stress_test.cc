// SPDX-License-Identifier: MIT
// Threads doing at once what kiv_lang.h allows: each thread with managers of
// its own over one directory (creating, selecting, looking up, searching
// companion files, destroying), and many threads sharing one manager for
// lookups and getters alone (also a UTF-8 manager with fallback
// languages). Every answer must equal the one a single
// thread gets; the ThreadSanitizer build (test-all.sh stage tsan) runs this
// test to show that nothing races.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kiv_lang.h"
#include "lang_file_layout.h"
#include "platform/utf_convert.h"
#include "sample_dir.h"

namespace kiv::reliability {
namespace {

constexpr int kOwnThreads = 8;
constexpr int kRoundsPerThread = 12;
constexpr int kSharingThreads = 16;
constexpr int kLookupRounds = 40;

// Everything a manager answers over the test directory, as one thread
// reads it.
struct Answers {
  std::vector<std::u16string> langIds;
  std::vector<std::u16string> names;  // the entry getters of every language
  std::vector<std::vector<std::optional<std::u16string>>>
      strings;                              // per language
  std::vector<int> matches;                 // findLangWithMatchingID per query
  std::optional<std::u16string> localFile;  // with language 1 current
};

const std::u16string kQueries[] = {u"en-us", u"de-ch", u"fr", u"x-none", u""};

class ThreadStressTest : public ::testing::Test, protected SampleDir {
 protected:
  ThreadStressTest() : SampleDir("threads") {}

  std::vector<std::u16string> names(kivLangManHandle h) const {
    std::vector<std::u16string> out;
    const int count = kivLangMan_getLangCount(h);
    for (int i = 0; i < count; ++i) {
      for (const kivChar* s :
           {kivLangMan_getLangID(h, i), kivLangMan_getEnglishLangName(h, i),
            kivLangMan_getEnglishSubLangName(h, i),
            kivLangMan_getNativeLangName(h, i),
            kivLangMan_getNativeSubLangName(h, i),
            kivLangMan_getLangComment(h, i)}) {
        out.push_back(fromKiv(s));
      }
    }
    return out;
  }

  std::vector<int> matches(kivLangManHandle h) const {
    std::vector<int> out;
    for (const std::u16string& q : kQueries) {
      const KivString k = toKiv(q);
      out.push_back(kivLangMan_findLangWithMatchingID(h, k.c_str()));
    }
    return out;
  }

  std::optional<std::u16string> localFile(kivLangManHandle h) const {
    const KivString prefix = toKiv(u"help_");
    const KivString suffix = toKiv(u".txt");
    return maybe(kivLangMan_findLocalFile(h, dirPath_.c_str(), prefix.c_str(),
                                          suffix.c_str(), nullptr));
  }

  // One manager's whole life, answers recorded.
  Answers lifeOfAManager() const {
    Answers a;
    kivLangManHandle h = create();
    if (h == nullptr) return a;
    for (int i = 0; i < kivLangMan_getLangCount(h); ++i)
      a.langIds.push_back(fromKiv(kivLangMan_getLangID(h, i)));
    a.names = names(h);
    for (int i = 0; i < kivLangMan_getLangCount(h); ++i) {
      kivLangMan_setCurrentLang(h, i);
      a.strings.push_back(strings(h, i));
    }
    a.matches = matches(h);
    kivLangMan_setCurrentLang(h, 1);
    a.localFile = localFile(h);
    kivLangMan_destroy(h);
    return a;
  }
};

bool operator==(const Answers& a, const Answers& b) {
  return a.langIds == b.langIds && a.names == b.names &&
         a.strings == b.strings && a.matches == b.matches &&
         a.localFile == b.localFile;
}

TEST_F(ThreadStressTest, EachThreadWithItsOwnManagers) {
  const Answers expected = lifeOfAManager();
  ASSERT_EQ(expected.langIds.size(), 3u);
  ASSERT_TRUE(expected.localFile.has_value());

  std::atomic<int> mismatches{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kOwnThreads; ++t) {
    threads.emplace_back([&] {
      while (!go.load()) std::this_thread::yield();
      for (int round = 0; round < kRoundsPerThread; ++round) {
        if (!(lifeOfAManager() == expected)) ++mismatches;
      }
    });
  }
  go = true;
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(ThreadStressTest, ManyThreadsShareOneManagerForLookups) {
  kivLangManHandle h = create();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(kivLangMan_setCurrentLang(h, 1), 1);
  const std::vector<std::u16string> expectedNames = names(h);
  const std::vector<std::optional<std::u16string>> expectedStrings =
      strings(h, 1);
  const std::vector<int> expectedMatches = matches(h);
  const KivString fallback = toKiv(u"fallback");

  std::atomic<int> mismatches{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kSharingThreads; ++t) {
    threads.emplace_back([&] {
      while (!go.load()) std::this_thread::yield();
      for (int round = 0; round < kLookupRounds; ++round) {
        if (kivLangMan_getCurrentLang(h) != 1) ++mismatches;
        if (strings(h, 1) != expectedStrings) ++mismatches;
        if (names(h) != expectedNames) ++mismatches;
        if (matches(h) != expectedMatches) ++mismatches;
        // A miss answers the caller's own fallback pointer.
        const KivString id = toKiv(u"no.such.id");
        if (kivLangMan_getLocalString(h, id.c_str(), fallback.c_str()) !=
            fallback.c_str())
          ++mismatches;
      }
    });
  }
  go = true;
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
  kivLangMan_destroy(h);
}

// A manager of the UTF-8 call with fallback languages, read by many threads
// through both text forms.
TEST_F(ThreadStressTest, ManyThreadsShareAUtf8ManagerWithFallbacks) {
  const std::string dir = dir_.path().u8string();
  kivLangManHandle h = kivLangMan_createUtf8(dir.c_str(), "lang_", nullptr);
  ASSERT_NE(h, nullptr);
  const int count = kivLangMan_getLangCount(h);
  ASSERT_GE(count, 2);
  ASSERT_EQ(kivLangMan_setCurrentLang(h, 1), 1);
  std::vector<int32_t> rest;
  for (int32_t i = 0; i < count; ++i) {
    if (i != 1) rest.push_back(i);
  }
  ASSERT_EQ(kivLangMan_setFallbackLangs(h, rest.data(),
                                        static_cast<int32_t>(rest.size())),
            1);
  // Every id of every file, in UTF-8 and UTF-16, answered once here.
  std::vector<std::string> ids8;
  std::vector<KivString> ids16;
  for (const auto& ids : ids_) {
    for (const std::u16string& id : ids) {
      ids8.push_back(sys::utf16ToUtf8(id));
      ids16.push_back(toKiv(id));
    }
  }
  auto answers = [&] {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < ids8.size(); ++i) {
      const char* a8 = kivLangMan_getLocalStringUtf8(h, ids8[i].c_str(), "-");
      const char* p8 =
          kivLangMan_getPluralStringUtf8(h, ids8[i].c_str(), 2, "1", "2");
      const kivChar* a16 =
          kivLangMan_getLocalString(h, ids16[i].c_str(), ids16[i].c_str());
      out.push_back(std::string(a8) + '|' + p8 + '|' +
                    (a16 == ids16[i].c_str() ? "(id)" : "(found)"));
    }
    return out;
  };
  const std::vector<std::string> expected = answers();

  std::atomic<int> mismatches{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kSharingThreads; ++t) {
    threads.emplace_back([&] {
      while (!go.load()) std::this_thread::yield();
      for (int round = 0; round < kLookupRounds; ++round) {
        if (answers() != expected) ++mismatches;
      }
    });
  }
  go = true;
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
  kivLangMan_destroy(h);
}

}  // namespace
}  // namespace kiv::reliability
