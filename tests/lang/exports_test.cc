// SPDX-License-Identifier: MIT
// Calls outside the contract get each export's failure result, never a
// crash; the two truth values are exactly 1 and 0.
#include <gtest/gtest.h>

#include <cstdint>

#include "host_api.h"
#include "lang_test_files.h"

namespace kiv::test {
namespace {

using Getter = const kivChar*(KIV_LANG_CALL*)(kivLangManHandle, int32_t);
// These six share one signature and one failure result, a non-null pointer to an empty string, so
// the tests below can run the same checks over all of them.
const Getter kEntryGetters[] = {
    kivLangMan_getEnglishLangName, kivLangMan_getEnglishSubLangName,
    kivLangMan_getLangComment,     kivLangMan_getLangID,
    kivLangMan_getNativeLangName,  kivLangMan_getNativeSubLangName};

const WChar kFallbackText[] = u"fallback";
// Kept as one pointer so that the tests can compare addresses: a failed lookup has to hand back
// this very pointer, not an equal text.
const kivChar* const kFallback = K(kFallbackText);

// The failure result depends on the kind of answer: -1 for an index, 0 for a count or a truth
// value, null for a default string or a file, the caller's fallback for a local string. Selecting
// -1 succeeds on a real manager, but without a handle it gives 0 like any other index.
TEST(ExportsTest, NullHandleGetsTheFailureResults) {
  kivLangMan_destroy(nullptr);
  EXPECT_EQ(kivLangMan_findLangWithMatchingID(nullptr, K(u"en")), -1);
  EXPECT_EQ(kivLangMan_findLocalFile(nullptr, K(u"."), K(u"m_"), K(u".txt"),
                                     K(u"en")),
            nullptr);
  EXPECT_EQ(kivLangMan_getCurrentLang(nullptr), -1);
  EXPECT_EQ(kivLangMan_getDefaultString(nullptr, K(u"id")), nullptr);
  EXPECT_EQ(kivLangMan_getLangCount(nullptr), 0);
  EXPECT_EQ(kivLangMan_getLocalString(nullptr, K(u"id"), kFallback), kFallback);
  EXPECT_EQ(kivLangMan_getLocalString(nullptr, K(u"id"), nullptr), nullptr);
  EXPECT_EQ(kivLangMan_setCurrentLang(nullptr, -1), 0);
  EXPECT_EQ(kivLangMan_setCurrentLang(nullptr, 0), 0);
  for (Getter getter : kEntryGetters) {
    const kivChar* text = getter(nullptr, 0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text[0], 0);
  }
}

TEST(ExportsTest, NullStringsGetTheFailureResults) {
  TestDir dir;
  dir.writeLang("a.kivLang", langContent(u"en"));
  // The null application identifier is not what fails here, as it only means no filter. The
  // directory and the prefix are each refused when null, although an empty string is accepted for
  // both.
  EXPECT_EQ(kivLangMan_create(nullptr, K(u""), nullptr), nullptr);
  EXPECT_EQ(kivLangMan_create(K(dir.wide().c_str()), nullptr, nullptr),
            nullptr);

  Manager man = createManager(dir.wide());
  ASSERT_EQ(kivLangMan_getLangCount(man.get()), 1);
  // A language is selected first so that the lookups below fail because of the null identifier and
  // not for want of a current language.
  ASSERT_EQ(kivLangMan_setCurrentLang(man.get(), 0), 1);
  EXPECT_EQ(kivLangMan_findLangWithMatchingID(man.get(), nullptr), -1);
  EXPECT_EQ(kivLangMan_getLocalString(man.get(), nullptr, kFallback),
            kFallback);
  EXPECT_EQ(kivLangMan_getDefaultString(man.get(), nullptr), nullptr);
  const kivChar* d = K(dir.wide().c_str());
  // Each of these three calls passes null for a different one of the directory and the two strings
  // after it, so each argument is tested on its own.
  EXPECT_EQ(
      kivLangMan_findLocalFile(man.get(), nullptr, K(u""), K(u""), nullptr),
      nullptr);
  EXPECT_EQ(kivLangMan_findLocalFile(man.get(), d, nullptr, K(u""), nullptr),
            nullptr);
  EXPECT_EQ(kivLangMan_findLocalFile(man.get(), d, K(u""), nullptr, nullptr),
            nullptr);
  // None of it disturbed the manager.
  EXPECT_EQ(kivLangMan_getCurrentLang(man.get()), 0);
}

TEST(ExportsTest, IndexOutsideTheCatalogGivesTheEmptyString) {
  TestDir dir;
  // The tag "en-us" yields both English names and the other arguments fill the native names and
  // the comment. An empty answer for another index therefore cannot come from an empty field.
  dir.writeLang("a.kivLang",
                langContent(u"en-us", u"English", u"USA", nullptr, u"comment"));
  Manager man = createManager(dir.wide());
  ASSERT_EQ(kivLangMan_getLangCount(man.get()), 1);
  // With one entry only index 0 is valid, so 1 is the first past the end. -1 means no language to
  // setCurrentLang but names no entry here, and the two extremes would expose a range check that
  // overflows.
  const int32_t indexes[] = {-1, 1, 2, INT32_MAX, INT32_MIN};
  for (Getter getter : kEntryGetters) {
    const kivChar* inside = getter(man.get(), 0);
    ASSERT_NE(inside, nullptr);
    EXPECT_NE(inside[0], 0);  // every field of this entry is filled
    for (int32_t index : indexes) {
      const kivChar* text = getter(man.get(), index);
      ASSERT_NE(text, nullptr) << index;
      EXPECT_EQ(text[0], 0) << index;
    }
  }
}

// A caller may keep a catalog string while it goes on using the manager. The test compares the
// address as well as the text, because a string moved elsewhere would leave the caller's pointer
// dangling.
TEST(ExportsTest, EntryStringsStayPutForTheManagersLife) {
  TestDir dir;
  dir.writeLang("a.kivLang", langContent(u"de", u"Deutsch"));
  Manager man = createManager(dir.wide());
  const kivChar* before = kivLangMan_getNativeLangName(man.get(), 0);
  // Other calls do not move the catalog's strings.
  kivLangMan_setCurrentLang(man.get(), 0);
  kivLangMan_findLangWithMatchingID(man.get(), K(u"de"));
  kivLangMan_findLocalFile(man.get(), K(dir.wide().c_str()), K(u"x"), K(u"y"),
                           nullptr);
  kivLangMan_setCurrentLang(man.get(), -1);
  EXPECT_EQ(kivLangMan_getNativeLangName(man.get(), 0), before);
  EXPECT_EQ(WString(W(before)), u"Deutsch");
}

// Both directories use the same file name and the same identifier with different texts, so any
// shared state would make one manager answer with the other's string.
TEST(ExportsTest, ManagersShareNothing) {
  TestDir one;
  TestDir two;
  LangFileContent de = langContent(u"de");
  addString(de, u"id", u"eins", nullptr);
  one.writeLang("a.kivLang", de);
  LangFileContent en = langContent(u"en");
  addString(en, u"id", u"one", nullptr);
  two.writeLang("a.kivLang", en);
  Manager first = createManager(one.wide());
  Manager second = createManager(two.wide());
  ASSERT_EQ(kivLangMan_setCurrentLang(first.get(), 0), 1);
  ASSERT_EQ(kivLangMan_setCurrentLang(second.get(), 0), 1);
  EXPECT_EQ(
      WString(W(kivLangMan_getLocalString(first.get(), K(u"id"), nullptr))),
      u"eins");
  // Destroying one manager must leave the other's loaded strings intact, which the repeated lookup
  // checks.
  second.reset();
  EXPECT_EQ(
      WString(W(kivLangMan_getLocalString(first.get(), K(u"id"), nullptr))),
      u"eins");
}

}  // namespace
}  // namespace kiv::test
