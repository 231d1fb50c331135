// SPDX-License-Identifier: MIT
// The current language and the two string lookups, through the exports.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host_api.h"
#include "lang_test_files.h"

namespace kiv::test {
namespace {

const WChar kFallbackText[] = u"fallback";
const kivChar* const kFallback = K(kFallbackText);

// A directory of two languages of one application: "a_de.kivLang" and
// "b_en.kivLang", found by tag rather than by listing position.
class CurrentLangTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LangFileContent de = langContent(u"de", u"Deutsch");
    addString(de, u"both", u"Beide", u"Both");
    addString(de, u"emptyLocal", u"", u"Empty local");
    addString(de, u"absentLocal", nullptr, u"Absent local");
    addString(de, u"emptyDefault", u"Leer", u"");
    addString(de, u"absentDefault", u"Fehlt", nullptr);
    addString(de, u"absentBoth", nullptr, nullptr);
    addString(de, u"onlyDe", u"Nur deutsch", u"Only German");
    dir_.writeLang("a_de.kivLang", de);
    LangFileContent en = langContent(u"en", u"English");
    addString(en, u"both", u"Both", u"Both");
    dir_.writeLang("b_en.kivLang", en);

    man_ = createManager(dir_.wide());
    ASSERT_NE(man_, nullptr);
    ASSERT_EQ(kivLangMan_getLangCount(man_.get()), 2);
    de_ = kivLangMan_findLangWithMatchingID(man_.get(), K(u"de"));
    en_ = kivLangMan_findLangWithMatchingID(man_.get(), K(u"en"));
    ASSERT_GE(de_, 0);
    ASSERT_GE(en_, 0);
  }

  const kivChar* local(const WChar* id, const kivChar* fallback = kFallback) {
    return kivLangMan_getLocalString(man_.get(), K(id), fallback);
  }
  const kivChar* fallbackOf(const WChar* id) {
    return kivLangMan_getDefaultString(man_.get(), K(id));
  }

  TestDir dir_;
  Manager man_;
  std::int32_t de_ = -1;
  std::int32_t en_ = -1;
};

TEST_F(CurrentLangTest, NoLanguageAfterCreation) {
  EXPECT_EQ(kivLangMan_getCurrentLang(man_.get()), -1);
  EXPECT_EQ(local(u"both"), kFallback);
  EXPECT_EQ(local(u"both", nullptr), nullptr);
  EXPECT_EQ(fallbackOf(u"both"), nullptr);
}

TEST_F(CurrentLangTest, LookupsTellAbsentFromEmpty) {
  ASSERT_EQ(kivLangMan_setCurrentLang(man_.get(), de_), 1);
  EXPECT_EQ(kivLangMan_getCurrentLang(man_.get()), de_);
  struct Case {
    const WChar* id;
    const WChar* local;     // null: the fallback pointer comes back
    const WChar* fallback;  // null: getDefaultString gives null
  };
  const Case cases[] = {
      {u"both", u"Beide", u"Both"},
      {u"emptyLocal", u"", u"Empty local"},
      {u"absentLocal", nullptr, u"Absent local"},
      {u"emptyDefault", u"Leer", u""},
      {u"absentDefault", u"Fehlt", nullptr},
      {u"absentBoth", nullptr, nullptr},
      {u"missing", nullptr, nullptr},
      {u"BOTH", nullptr, nullptr},  // identifiers are matched exactly
      {u"both ", nullptr, nullptr},
      {u"", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const kivChar* got = local(c.id);
    if (c.local == nullptr) {
      EXPECT_EQ(got, kFallback) << show(c.id);
      EXPECT_EQ(local(c.id, nullptr), nullptr) << show(c.id);
    } else {
      ASSERT_NE(got, nullptr) << show(c.id);
      EXPECT_NE(got, kFallback) << show(c.id);
      EXPECT_EQ(WString(W(got)), c.local) << show(c.id);
    }
    const kivChar* fallback = fallbackOf(c.id);
    if (c.fallback == nullptr) {
      EXPECT_EQ(fallback, nullptr) << show(c.id);
    } else {
      ASSERT_NE(fallback, nullptr) << show(c.id);
      EXPECT_EQ(WString(W(fallback)), c.fallback) << show(c.id);
    }
  }
}

TEST_F(CurrentLangTest, FallbackIsTheVeryPointerPassed) {
  ASSERT_EQ(kivLangMan_setCurrentLang(man_.get(), de_), 1);
  // Two arrays with equal text: the answer is the caller's own one.
  const WChar first[] = u"same";
  const WChar second[] = u"same";
  EXPECT_EQ(local(u"missing", K(first)), K(first));
  EXPECT_EQ(local(u"missing", K(second)), K(second));
  EXPECT_EQ(local(u"absentLocal", K(second)), K(second));
}

TEST_F(CurrentLangTest, SelectingNoLanguageEmptiesTheTable) {
  ASSERT_EQ(kivLangMan_setCurrentLang(man_.get(), de_), 1);
  ASSERT_NE(local(u"both"), kFallback);
  EXPECT_EQ(kivLangMan_setCurrentLang(man_.get(), -1), 1);
  EXPECT_EQ(kivLangMan_getCurrentLang(man_.get()), -1);
  EXPECT_EQ(local(u"both"), kFallback);
  EXPECT_EQ(fallbackOf(u"both"), nullptr);
}

TEST(CurrentLangEmptyCatalogTest, NoLanguageCanBeSelectedOnEmptyCatalog) {
  TestDir dir;
  Manager man = createManager(dir.wide());
  EXPECT_EQ(kivLangMan_setCurrentLang(man.get(), -1), 1);
  EXPECT_EQ(kivLangMan_getCurrentLang(man.get()), -1);
  EXPECT_EQ(kivLangMan_setCurrentLang(man.get(), 0), 0);
  EXPECT_EQ(kivLangMan_getCurrentLang(man.get()), -1);
}

TEST_F(CurrentLangTest, SwitchingLanguagesReplacesTheStrings) {
  ASSERT_EQ(kivLangMan_setCurrentLang(man_.get(), de_), 1);
  ASSERT_EQ(kivLangMan_setCurrentLang(man_.get(), en_), 1);
  EXPECT_EQ(WString(W(local(u"both"))), u"Both");
  EXPECT_EQ(local(u"onlyDe"), kFallback);
  EXPECT_EQ(fallbackOf(u"onlyDe"), nullptr);
}

TEST_F(CurrentLangTest, SelectingTwiceReadsTheFileAgain) {
  ASSERT_EQ(kivLangMan_setCurrentLang(man_.get(), de_), 1);
  ASSERT_EQ(kivLangMan_setCurrentLang(man_.get(), de_), 1);
  EXPECT_EQ(kivLangMan_getCurrentLang(man_.get()), de_);
  EXPECT_EQ(WString(W(local(u"both"))), u"Beide");
  EXPECT_EQ(WString(W(local(u"onlyDe"))), u"Nur deutsch");

  // The second read sees the file as it is now.
  LangFileContent changed = langContent(u"de");
  addString(changed, u"both", u"Neu", u"New");
  dir_.writeLang("a_de.kivLang", changed);
  ASSERT_EQ(kivLangMan_setCurrentLang(man_.get(), de_), 1);
  EXPECT_EQ(WString(W(local(u"both"))), u"Neu");
  EXPECT_EQ(local(u"onlyDe"), kFallback);
}

TEST_F(CurrentLangTest, DeletedFileFailsButTheIndexIsReported) {
  ASSERT_EQ(kivLangMan_setCurrentLang(man_.get(), en_), 1);
  dir_.remove("a_de.kivLang");
  EXPECT_EQ(kivLangMan_setCurrentLang(man_.get(), de_), 0);
  EXPECT_EQ(kivLangMan_getCurrentLang(man_.get()), de_);
  // Nothing of the language that was current before is left.
  EXPECT_EQ(local(u"both"), kFallback);
  EXPECT_EQ(fallbackOf(u"both"), nullptr);
  // The catalog still lists it.
  EXPECT_EQ(kivLangMan_getLangCount(man_.get()), 2);
  EXPECT_EQ(WString(W(kivLangMan_getNativeLangName(man_.get(), de_))),
            u"Deutsch");
}

TEST_F(CurrentLangTest, IndexOutsideTheCatalogChangesNothing) {
  ASSERT_EQ(kivLangMan_setCurrentLang(man_.get(), de_), 1);
  const std::int32_t cases[] = {2, 3, -2, INT32_MAX, INT32_MIN};
  for (std::int32_t index : cases) {
    EXPECT_EQ(kivLangMan_setCurrentLang(man_.get(), index), 0) << index;
    EXPECT_EQ(kivLangMan_getCurrentLang(man_.get()), de_) << index;
    EXPECT_EQ(WString(W(local(u"both"))), u"Beide") << index;
  }
}

TEST(CurrentLangDamageTest, DamagedStringTableFailsTheSelection) {
  TestDir dir;
  LangFileContent content = langContent(u"de");
  for (int i = 0; i < 50; ++i) {
    const std::u16string id = u"id" + std::u16string(1, u'a' + i % 26) +
                              std::u16string(1, u'a' + i / 26);
    addString(content, id.c_str(), u"some local text", u"some default text");
  }
  dir.writeLang("full.kivLang", content);
  std::string bytes;
  {
    std::ifstream in(dir.path() / "full.kivLang", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  Manager man = createManager(dir.wide());
  ASSERT_EQ(kivLangMan_getLangCount(man.get()), 1);

  // Cut the file inside its string table: the header still reads, the load
  // does not. Then garbage in place of the whole file.
  const std::string damaged[] = {bytes.substr(0, bytes.size() - 10),
                                 bytes.substr(0, bytes.size() / 2 + 30),
                                 std::string(bytes.size(), '\xff')};
  for (const std::string& content_bytes : damaged) {
    dir.writeBytes("full.kivLang", content_bytes);
    const int openBefore = openDescriptorCount();
    EXPECT_EQ(kivLangMan_setCurrentLang(man.get(), 0), 0);
    if (openBefore >= 0) {
      EXPECT_EQ(openDescriptorCount(), openBefore);
    }
    EXPECT_EQ(kivLangMan_getCurrentLang(man.get()), 0);
    // Lookups still answer, from whatever the failed load left.
    EXPECT_EQ(kivLangMan_getLocalString(man.get(), K(u"missing"), kFallback),
              kFallback);
    // No file is left open: Windows refuses to delete an open file.
    std::error_code error;
    EXPECT_TRUE(std::filesystem::remove(dir.path() / "full.kivLang", error))
        << error.message();
  }
}

// Two languages large enough for blocks mapped on their own, each selected
// in turn: each load goes into the memory of the language before, and
// every answer is that of the language selected. A language that the
// fallback chain also holds keeps its memory when another is selected.
TEST(LargeLangTest, SwitchingLanguagesAnswersTheOneSelected) {
  TestDir dir;
  const int kCount = 12000;
  const auto text = [](const char16_t* prefix, int i) {
    std::u16string s = prefix;
    for (char c : std::to_string(i)) s.push_back(static_cast<char16_t>(c));
    return s;
  };
  LangFileContent de = langContent(u"de", u"Deutsch");
  LangFileContent fr = langContent(u"fr", u"Fran\u00e7ais");
  for (int i = 0; i < kCount; ++i) {
    const std::u16string id = text(u"msg.", i);
    addString(de, id.c_str(), text(u"Nachricht ", i).c_str(), id.c_str());
    // French lacks every tenth message and has one of its own.
    if (i % 10 != 0) {
      addString(fr, id.c_str(), text(u"message ", i).c_str(), id.c_str());
    }
    if (i % 10 == 5) {
      addString(fr, text(u"fr.", i).c_str(), text(u"seul ", i).c_str(),
                nullptr);
    }
  }
  dir.writeLang("a_de.kivLang", de);
  dir.writeLang("b_fr.kivLang", fr);
  Manager man = createManager(dir.wide());
  ASSERT_NE(man, nullptr);
  const std::int32_t deIndex =
      kivLangMan_findLangWithMatchingID(man.get(), K(u"de"));
  const std::int32_t frIndex =
      kivLangMan_findLangWithMatchingID(man.get(), K(u"fr"));
  ASSERT_TRUE(deIndex >= 0 && frIndex >= 0);
  const kivChar* const miss = K(u"miss");
  const auto local = [&](const std::u16string& id) {
    const kivChar* got =
        kivLangMan_getLocalString(man.get(), K(id.c_str()), miss);
    return got == miss ? std::u16string(u"(miss)") : W(got);
  };
  const auto expectGerman = [&] {
    for (int i = 0; i < kCount; i += 7) {
      EXPECT_EQ(local(text(u"msg.", i)), text(u"Nachricht ", i)) << i;
      EXPECT_EQ(local(text(u"fr.", i)), u"(miss)") << i;
    }
  };
  const auto expectFrench = [&](bool germanChain) {
    for (int i = 0; i < kCount; i += 7) {
      const std::u16string want = i % 10 != 0   ? text(u"message ", i)
                                  : germanChain ? text(u"Nachricht ", i)
                                                : u"(miss)";
      EXPECT_EQ(local(text(u"msg.", i)), want) << i;
      EXPECT_EQ(local(text(u"fr.", i)),
                i % 10 == 5 ? text(u"seul ", i) : u"(miss)")
          << i;
    }
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(kivLangMan_setCurrentLang(man.get(), deIndex), 1);
    expectGerman();
    ASSERT_EQ(kivLangMan_setCurrentLang(man.get(), frIndex), 1);
    expectFrench(false);
    ASSERT_EQ(kivLangMan_setCurrentLang(man.get(), frIndex), 1);
    expectFrench(false);
  }
  // German held by the chain as well as selected, then French selected:
  // the chain still answers what French lacks.
  ASSERT_EQ(kivLangMan_setFallbackLangs(man.get(), &deIndex, 1), 1);
  ASSERT_EQ(kivLangMan_setCurrentLang(man.get(), deIndex), 1);
  expectGerman();
  ASSERT_EQ(kivLangMan_setCurrentLang(man.get(), frIndex), 1);
  expectFrench(true);
}

}  // namespace
}  // namespace kiv::test
