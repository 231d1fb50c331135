// SPDX-License-Identifier: MIT
// Memory running out at every allocation in turn: the manager answers each
// call with a defined result, leaks nothing and never lets an exception
// out of the exports. The test executable replaces the global operator new
// (support/counting_new.h) so that the k-th allocation after arming fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host_api.h"
#include "lang/lang_man.h"
#include "lang_test_files.h"
#include "resfile/lang_file_reader.h"
#include "resfile/lang_file_writer.h"
#include "support/counting_new.h"
#include "support/temp_dir.h"

namespace kiv::test {
namespace {

constexpr long kMaxSteps = 100000;

// Arms the failure of the k-th allocation from now on for one scope.
class FailAllocation {
 public:
  explicit FailAllocation(long at) {
    failAllocationAt(static_cast<std::uint64_t>(at));
  }
  ~FailAllocation() { failAllocationAt(0); }
  FailAllocation(const FailAllocation&) = delete;
  FailAllocation& operator=(const FailAllocation&) = delete;
};

std::size_t entryCount(const std::filesystem::path& dir) {
  std::size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    (void)entry;
    ++n;
  }
  return n;
}

class AllocationFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LangFileContent de =
        langContent(u"de-de", u"Deutsch", u"Deutschland", u"App", u"German");
    addString(de, u"hello", u"Hallo", u"Hello");
    addString(de, u"bye", u"Tsch\u00fcss", u"Bye");
    dir_.writeLang("a_de.kivLang", de);
    LangFileContent en = langContent(u"en-us", u"English", u"", u"App");
    addString(en, u"hello", u"Hello", u"Hello");
    dir_.writeLang("b_en.kivLang", en);
    dir_.writeBytes("manual_de.txt", "Handbuch");
  }

  TestDir dir_;
};

TEST_F(AllocationFailureTest, ScanLeavesOutWhatDidNotFit) {
  const WString dir = dir_.wide();
  bool completed = false;
  bool sawOneLeftOut = false;
  for (long k = 1; k < kMaxSteps && !completed; ++k) {
    std::unique_ptr<LangMan> man;
    {
      FailAllocation failing(k);
      try {
        man = std::make_unique<LangMan>(dir.c_str(), u"", u"App");
      } catch (const std::bad_alloc&) {
        // The scan's own strings did not fit: no manager at all.
      }
      completed = !injectedFailureHappened();
    }
    if (!man) continue;
    // Whatever made it into the catalog is complete.
    ASSERT_LE(man->getLangCount(), 2) << k;
    if (man->getLangCount() == 1) sawOneLeftOut = true;
    for (std::int32_t i = 0; i < man->getLangCount(); ++i) {
      const WString id = man->getLangID(i);
      EXPECT_TRUE(id == u"de-de" || id == u"en-us") << k;
      EXPECT_EQ(WString(man->getEnglishLangName(i)),
                id == u"de-de" ? u"German" : u"English")
          << k;
    }
    if (completed) {
      EXPECT_EQ(man->getLangCount(), 2);
    }
  }
  EXPECT_TRUE(completed);
  // Running out inside one file's scan drops that file and no other.
  EXPECT_TRUE(sawOneLeftOut);
}

TEST_F(AllocationFailureTest, SelectionFailsCleanly) {
  LangMan man(dir_.wide().c_str(), u"", u"App");
  ASSERT_EQ(man.getLangCount(), 2);
  const std::int32_t de = man.findLangWithMatchingID(u"de-de");
  ASSERT_GE(de, 0);
  bool completed = false;
  bool sawFailure = false;
  for (long k = 1; k < kMaxSteps && !completed; ++k) {
    bool selected = false;
    {
      FailAllocation failing(k);
      selected = man.setCurrentLang(de);
      completed = !injectedFailureHappened();
    }
    // A failure that the load could absorb (the table not growing, say)
    // may still select the language; then every string is there.
    if (completed) {
      EXPECT_TRUE(selected) << k;
    }
    if (!selected) sawFailure = true;
    EXPECT_EQ(man.getCurrentLang(), de) << k;
    const WChar fallback[] = u"fallback";
    const WChar* hello = man.getLocalString(u"hello", fallback);
    const WChar* bye = man.getLocalString(u"bye", fallback);
    if (selected) {
      EXPECT_EQ(WString(hello), u"Hallo") << k;
      EXPECT_EQ(WString(bye), u"Tsch\u00fcss") << k;
    } else {
      EXPECT_TRUE(hello == fallback || WString(hello) == u"Hallo") << k;
    }
  }
  EXPECT_TRUE(completed);
  EXPECT_TRUE(sawFailure);
}

// The fallback list and the UTF-8 texts under the same failures: the call
// answers false or, having completed, true with every string there.
TEST_F(AllocationFailureTest, FallbackListFailsCleanly) {
  LangMan man(dir_.wide().c_str(), u"", u"App", TextForms::kUtf16AndUtf8);
  const std::int32_t de = man.findLangWithMatchingID(u"de-de");
  ASSERT_GE(de, 0);
  bool completed = false;
  bool sawFailure = false;
  for (long k = 1; k < kMaxSteps && !completed; ++k) {
    ASSERT_TRUE(man.setFallbackLangs(nullptr, 0));
    bool listed = false;
    {
      FailAllocation failing(k);
      listed = man.setFallbackLangs(&de, 1);
      completed = !injectedFailureHappened();
    }
    if (completed) {
      EXPECT_TRUE(listed) << k;
    }
    if (!listed) sawFailure = true;
    const char fallback[] = "fallback";
    const char* hello = man.getLocalStringUtf8("hello", fallback);
    const WChar* hello16 = man.getLocalString(u"hello", u"");
    if (listed) {
      EXPECT_STREQ(hello, "Hallo") << k;
      EXPECT_EQ(WString(hello16), u"Hallo") << k;
    } else {
      EXPECT_EQ(hello, fallback) << k;
    }
  }
  EXPECT_TRUE(completed);
  EXPECT_TRUE(sawFailure);
}

TEST_F(AllocationFailureTest, ExportsNeverThrow) {
  const WString dir = dir_.wide();
  bool completed = false;
  for (long k = 1; k < kMaxSteps && !completed; ++k) {
    FailAllocation failing(k);
    kivLangManHandle man = kivLangMan_create(K(dir.c_str()), K(u""), K(u"App"));
    if (man != nullptr) {
      const std::int32_t de = kivLangMan_findLangWithMatchingID(man, K(u"de"));
      kivLangMan_setCurrentLang(man, de);
      kivLangMan_getLocalString(man, K(u"hello"), nullptr);
      kivLangMan_findLocalFile(man, K(dir.c_str()), K(u"manual_"), K(u".txt"),
                               K(u"en"));
      kivLangMan_destroy(man);
    }
    completed = !injectedFailureHappened();
  }
  EXPECT_TRUE(completed);
}

TEST_F(AllocationFailureTest, CompanionSearchKeepsTheEarlierPath) {
  const WString dir = dir_.wide();
  const LangTag locale(u"de");
  LangMan man(dir.c_str(), u"", u"App");
  const WChar* first =
      man.findLocalFile(dir.c_str(), u"manual_", u".txt", nullptr, locale);
  ASSERT_NE(first, nullptr);
  const WString firstText = first;
  bool completed = false;
  for (long k = 1; k < kMaxSteps && !completed; ++k) {
    const WChar* found = nullptr;
    bool threw = false;
    {
      FailAllocation failing(k);
      try {
        found = man.findLocalFile(dir.c_str(), u"manual_", u".txt", u"de-de",
                                  locale);
      } catch (const std::bad_alloc&) {
        threw = true;  // the export turns this into a null result
      }
      completed = !injectedFailureHappened();
    }
    if (!threw) {
      ASSERT_NE(found, nullptr) << k;
      EXPECT_EQ(WString(found), firstText) << k;
    }
    // A failed search leaves the earlier path as it was.
    EXPECT_EQ(WString(first), firstText) << k;
  }
  EXPECT_TRUE(completed);
}

// The writer owns its temporary file's handle until the file stream takes
// it over; running out of memory at any step must close that handle once
// (a second close would free a handle the system may have reused), remove
// the temporary file and leave the target as it was.
TEST_F(AllocationFailureTest, WriterFailsCleanly) {
  LangFileContent content = langContent(u"fr", u"Fran\u00e7ais", u"", u"App");
  addString(content, u"hello", u"Bonjour", u"Hello");
  const WString target = dir_.joined(u"target.kivLang");
  const int descriptors = openDescriptorCount();
  bool completed = false;
  bool sawFailure = false;
  for (long k = 1; k < kMaxSteps && !completed; ++k) {
    dir_.writeBytes("target.kivLang", "old");
    bool written = false;
    {
      FailAllocation failing(k);
      try {
        writeLangFile(target.c_str(), content);
        written = true;
      } catch (const std::exception&) {
        // bad_alloc, or the generic failure it was turned into
      }
      completed = !injectedFailureHappened();
    }
    if (!written) {
      sawFailure = true;
      EXPECT_EQ(readFileText(dir_.path() / "target.kivLang"), "old") << k;
    }
    // The fixture's three files and the target: no temporary file left.
    EXPECT_EQ(entryCount(dir_.path()), 4u) << k;
    if (descriptors >= 0) {
      EXPECT_EQ(openDescriptorCount(), descriptors) << k;
    }
  }
  EXPECT_TRUE(completed);
  EXPECT_TRUE(sawFailure);
  const LangFileContent back = readLangFileContent(target.c_str());
  ASSERT_EQ(back.tables.size(), 1u);
  EXPECT_EQ(back.tables[0].records.size(), 1u);
}

}  // namespace
}  // namespace kiv::test

namespace kiv::test {
namespace {

// Formatting into the caller's buffer allocates nothing, in either syntax
// and encoding, with text arguments of the other encoding and a pattern
// that fails; a lookup that formats allocates nothing either.
TEST(MessageAllocation, TheCallerBufferExportsAllocateNothing) {
  ASSERT_TRUE(allocationCountingWorks());
  TestDir dir;
  LangFileContent content = langContent(u"de");
  addString(content, u"copied", u"%2$s: %1$d Dateien", u"%d files to %s");
  dir.writeLang("de.kivLang", content);
  Manager man = createManager(dir.wide());
  ASSERT_EQ(kivLangMan_setCurrentLang(man.get(), 0), 1);
  kivFormatArg args[3] = {};
  args[0].type = KIV_ARG_INT;
  args[0].value.i = 42;
  args[1].type = KIV_ARG_UTF8;
  args[1].name = "where";
  args[1].value.text.units = "/tmp/\xC3\xBC";
  args[1].value.text.length = -1;
  args[2].type = KIV_ARG_DOUBLE;
  args[2].value.d = 1e300;
  kivChar wide[64];
  char narrow[64];
  resetAllocationStats();
  EXPECT_GT(kivLangMan_formatMessage(KIV_FORMAT_PRINTF,
                                     K(u"%2$-10s|%1$#x|%3$.40e|%3$f"), args, 3,
                                     wide, 64, nullptr),
            0);
  EXPECT_GT(kivLangMan_formatMessageUtf8(
                KIV_FORMAT_BRACES,
                "{where, select, x {y} other {{0} in {where}}} {2}", args, 3,
                narrow, 64, nullptr),
            0);
  EXPECT_EQ(kivLangMan_formatMessageUtf8(KIV_FORMAT_PRINTF, "%d %s %q", args, 3,
                                         narrow, 64, nullptr),
            -1);
  EXPECT_GT(kivLangMan_getFormattedString(
                man.get(), K(u"copied"), K(u"%d files to %s"), nullptr,
                KIV_FORMAT_PRINTF, args, 3, wide, 64, nullptr),
            0);
  EXPECT_EQ(allocationStats().count, 0u);
}

}  // namespace
}  // namespace kiv::test
