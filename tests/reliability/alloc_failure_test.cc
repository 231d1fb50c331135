// SPDX-License-Identifier: MIT
// Running out of memory at every allocation in turn.
//
// This executable replaces the global operator new (support/counting_new.h).
// For each operation of the interface, the k-th allocation is made to fail
// for k = 1, 2, ... until the operation completes without meeting the
// failure.
// Every run must end cleanly: no exception reaching the host, no crash, no
// leaked byte, and the documented failure result:
//   - kivLangMan_create gives null only while the allocations that a manager
//     over an empty directory needs are the ones failing; later, a failure
//     leaves out the one file whose header read it hit, or, when it hits
//     the directory listing, the files not listed yet;
//   - setCurrentLang gives 0, or 1 with every string in place;
//   - findLangWithMatchingID gives -1 or the right index, findLocalFile null
//     or the right path.
// Lookups and getters are checked to allocate nothing at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "kiv_lang.h"
#include "lang_file_layout.h"
#include "sample_dir.h"
#include "support/counting_new.h"

namespace kiv::reliability {
namespace {

using test::allocationCountingWorks;
using test::AllocationStats;
using test::allocationStats;
using test::failAllocationAt;
using test::injectedFailureHappened;
using test::resetAllocationStats;

// Safety net: no operation of this library needs anywhere near this many
// allocations; reaching it means the loop never completed.
constexpr std::uint64_t kMaxSteps = 200000;

// What a manager answers for one language, read with no failure armed.
struct Expected {
  std::vector<std::u16string> ids;
  std::vector<std::optional<std::u16string>> local;
  std::vector<std::optional<std::u16string>> def;
  // getPluralString of each id for each of kCounts, null fallbacks.
  std::vector<std::optional<std::u16string>> plural;
};

const std::uint64_t kCounts[] = {0, 1, 2, 5, 11, (std::uint64_t{1} << 63) + 5};

class AllocFailureTest : public ::testing::Test, protected SampleDir {
 protected:
  AllocFailureTest() : SampleDir("oom") {}

  void SetUp() override {
    if (!allocationCountingWorks()) GTEST_SKIP() << "operator new not replaced";
    // A first manager warms up whatever the runtime sets up once.
    kivLangMan_destroy(create());
  }

  Expected expectedStrings(kivLangManHandle h, int index) {
    Expected e;
    e.ids = ids_[static_cast<std::size_t>(index)];
    for (const std::u16string& id : e.ids) {
      const KivString k = toKiv(id);
      e.local.push_back(
          maybe(kivLangMan_getLocalString(h, k.c_str(), nullptr)));
      e.def.push_back(maybe(kivLangMan_getDefaultString(h, k.c_str())));
      for (std::uint64_t n : kCounts) {
        e.plural.push_back(maybe(
            kivLangMan_getPluralString(h, k.c_str(), n, nullptr, nullptr)));
      }
    }
    return e;
  }

  static void expectStrings(kivLangManHandle h, const Expected& e) {
    for (std::size_t i = 0; i < e.ids.size(); ++i) {
      const KivString k = toKiv(e.ids[i]);
      EXPECT_EQ(maybe(kivLangMan_getLocalString(h, k.c_str(), nullptr)),
                e.local[i]);
      EXPECT_EQ(maybe(kivLangMan_getDefaultString(h, k.c_str())), e.def[i]);
      std::size_t j = i * std::size(kCounts);
      for (std::uint64_t n : kCounts) {
        EXPECT_EQ(maybe(kivLangMan_getPluralString(h, k.c_str(), n, nullptr,
                                                   nullptr)),
                  e.plural[j++]);
      }
    }
  }
};

// A failed allocation may cost the catalog the one file whose header read it
// hit, or, when it hits the directory listing itself, the files the listing
// had not reached yet: `part` must be `whole` less at most one file, or a
// start of `whole`.
bool acceptableListing(const std::vector<std::u16string>& part,
                       const std::vector<std::u16string>& whole) {
  if (part.size() > whole.size()) return false;
  if (std::equal(part.begin(), part.end(), whole.begin())) return true;
  if (part.size() + 1 != whole.size()) return false;
  std::size_t j = 0;
  for (std::size_t i = 0; i < whole.size() && j < part.size(); ++i)
    if (part[j] == whole[i]) ++j;
  return j == part.size();
}

TEST_F(AllocFailureTest, Create) {
  kivLangManHandle full = create();
  ASSERT_NE(full, nullptr);
  const std::vector<std::u16string> all = listing(full);
  kivLangMan_destroy(full);
  ASSERT_EQ(all.size(), 3u);

  // The allocations a manager needs before it has any file to read.
  TempDir empty("oom-empty");
  const KivString emptyPath = kivPath(empty);
  resetAllocationStats();
  kivLangMan_destroy(
      kivLangMan_create(emptyPath.c_str(), prefix_.c_str(), nullptr));
  const std::uint64_t managerAllocations = allocationStats().count;

  std::uint64_t k = 1;
  for (; k < kMaxSteps; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
    const int fds = openDescriptorCount();
    resetAllocationStats();
    failAllocationAt(k);
    kivLangManHandle h = create();
    failAllocationAt(0);
    const bool hit = injectedFailureHappened();
    if (!h) {
      EXPECT_TRUE(hit);
      EXPECT_LE(k, managerAllocations)
          << "create gave null after the manager was made";
    } else {
      const std::vector<std::u16string> got = listing(h);
      EXPECT_TRUE(acceptableListing(got, all))
          << got.size() << " languages listed";
      if (!hit) {
        EXPECT_EQ(got, all);
      }
      kivLangMan_destroy(h);
    }
    EXPECT_EQ(allocationStats().liveBytes, 0) << "bytes leaked";
    if (fds >= 0) {
      EXPECT_EQ(openDescriptorCount(), fds) << "descriptor leaked";
    }
    if (!hit || HasFailure()) break;
  }
  EXPECT_LT(k, kMaxSteps);
  EXPECT_GT(k, 1u);
}

TEST_F(AllocFailureTest, SetCurrentLang) {
  std::vector<Expected> expected;
  {
    kivLangManHandle ref = create();
    ASSERT_NE(ref, nullptr);
    ASSERT_EQ(kivLangMan_getLangCount(ref), 3);
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(kivLangMan_setCurrentLang(ref, i), 1);
      expected.push_back(expectedStrings(ref, i));
    }
    kivLangMan_destroy(ref);
  }
  // From here on every byte the test itself takes is given back before the
  // check at the end, so that what is left is what the library kept.
  const int fds = openDescriptorCount();
  resetAllocationStats();
  kivLangManHandle h = create();
  ASSERT_NE(h, nullptr);
  for (int i = 0; i < 3; ++i) {
    std::uint64_t k = 1;
    for (; k < kMaxSteps; ++k) {
      SCOPED_TRACE("language " + std::to_string(i) + ", allocation " +
                   std::to_string(k) + " fails");
      failAllocationAt(k);
      const int r = kivLangMan_setCurrentLang(h, i);
      failAllocationAt(0);
      const bool hit = injectedFailureHappened();
      EXPECT_TRUE(r == 0 || r == 1) << r;
      EXPECT_EQ(kivLangMan_getCurrentLang(h), i);
      if (!hit) {
        EXPECT_EQ(r, 1);
      }
      if (r == 1) {
        expectStrings(h, expected[static_cast<std::size_t>(i)]);
      } else {
        // Whatever the failed load left must still answer lookups.
        for (const std::u16string& id : ids_[static_cast<std::size_t>(i)]) {
          const KivString kid = toKiv(id);
          const kivChar* fb = kid.c_str();
          const kivChar* s = kivLangMan_getLocalString(h, kid.c_str(), fb);
          ASSERT_NE(s, nullptr);
          fromKiv(s);
        }
      }
      if (!hit || HasFailure()) break;
    }
    EXPECT_LT(k, kMaxSteps);
  }
  EXPECT_EQ(kivLangMan_setCurrentLang(h, -1), 1);
  kivLangMan_destroy(h);
  EXPECT_EQ(allocationStats().liveBytes, 0) << "bytes leaked";
  if (fds >= 0) {
    EXPECT_EQ(openDescriptorCount(), fds) << "descriptor leaked";
  }
}

TEST_F(AllocFailureTest, FindLangWithMatchingId) {
  resetAllocationStats();
  kivLangManHandle h = create();
  ASSERT_NE(h, nullptr);
  for (const std::u16string& q :
       {std::u16string(u"en-us"), std::u16string(u"de-ch"),
        std::u16string(u"fr"), std::u16string(u"x-none"),
        std::u16string(u"")}) {
    const KivString kq = toKiv(q);
    const int want = kivLangMan_findLangWithMatchingID(h, kq.c_str());
    std::uint64_t k = 1;
    for (; k < kMaxSteps; ++k) {
      SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
      failAllocationAt(k);
      const int got = kivLangMan_findLangWithMatchingID(h, kq.c_str());
      failAllocationAt(0);
      const bool hit = injectedFailureHappened();
      if (hit) {
        EXPECT_TRUE(got == want || got == -1) << got;
      } else {
        EXPECT_EQ(got, want);
        break;
      }
    }
    EXPECT_LT(k, kMaxSteps);
  }
  kivLangMan_destroy(h);
  EXPECT_EQ(allocationStats().liveBytes, 0) << "bytes leaked";
}

TEST_F(AllocFailureTest, FindLocalFile) {
  const KivString prefix = toKiv(u"help_");
  const KivString suffix = toKiv(u".txt");
  const KivString fallback = toKiv(u"en-us");
  std::u16string want;
  {
    kivLangManHandle ref = create();
    ASSERT_NE(ref, nullptr);
    ASSERT_EQ(kivLangMan_setCurrentLang(ref, 1), 1);  // "de"
    const kivChar* first =
        kivLangMan_findLocalFile(ref, dirPath_.c_str(), prefix.c_str(),
                                 suffix.c_str(), fallback.c_str());
    ASSERT_NE(first, nullptr);
    want = fromKiv(first);
    kivLangMan_destroy(ref);
  }
  ASSERT_NE(want.find(u"help_de"), std::u16string::npos);
  resetAllocationStats();
  kivLangManHandle h = create();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(kivLangMan_setCurrentLang(h, 1), 1);
  std::uint64_t k = 1;
  for (; k < kMaxSteps; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
    failAllocationAt(k);
    const kivChar* got = kivLangMan_findLocalFile(
        h, dirPath_.c_str(), prefix.c_str(), suffix.c_str(), fallback.c_str());
    failAllocationAt(0);
    const bool hit = injectedFailureHappened();
    // A run that meets a failed allocation answers null or the very file it
    // answers with memory to spare, never a worse candidate's file.
    if (got) {
      EXPECT_EQ(fromKiv(got), want);
    }
    if (!hit) {
      EXPECT_EQ(got ? fromKiv(got) : std::u16string(), want);
      break;
    }
  }
  EXPECT_LT(k, kMaxSteps);
  kivLangMan_destroy(h);
  EXPECT_EQ(allocationStats().liveBytes, 0) << "bytes leaked";
}

TEST_F(AllocFailureTest, LookupsAndGettersAllocateNothing) {
  kivLangManHandle h = create();
  ASSERT_NE(h, nullptr);
  const KivString fallback = toKiv(u"fallback");
  for (int i = 0; i < kivLangMan_getLangCount(h); ++i) {
    ASSERT_EQ(kivLangMan_setCurrentLang(h, i), 1);
    std::vector<KivString> ids;
    for (const std::u16string& id : ids_[static_cast<std::size_t>(i)])
      ids.push_back(toKiv(id));
    ids.push_back(toKiv(u"menu.FILE"));  // differs in case only: a miss
    resetAllocationStats();
    int found = 0;
    for (const KivString& id : ids) {
      if (kivLangMan_getLocalString(h, id.c_str(), fallback.c_str()) !=
          fallback.c_str())
        ++found;
      kivLangMan_getDefaultString(h, id.c_str());
      for (std::uint64_t n : kCounts) {
        kivLangMan_getPluralString(h, id.c_str(), n, fallback.c_str(),
                                   fallback.c_str());
      }
    }
    for (int j = 0; j < kivLangMan_getLangCount(h); ++j) {
      kivLangMan_getEnglishLangName(h, j);
      kivLangMan_getEnglishSubLangName(h, j);
      kivLangMan_getNativeLangName(h, j);
      kivLangMan_getNativeSubLangName(h, j);
      kivLangMan_getLangComment(h, j);
      kivLangMan_getLangID(h, j);
    }
    kivLangMan_getCurrentLang(h);
    EXPECT_EQ(allocationStats().count, 0u) << "language " << i;
    EXPECT_GT(found, 0);
  }
  kivLangMan_destroy(h);
}

}  // namespace
}  // namespace kiv::reliability
