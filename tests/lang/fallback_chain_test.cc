// SPDX-License-Identifier: MIT
// The fallback chain through the exports: message by message the current
// language, then each fallback in order, then the caller's own pointer;
// what setFallbackLangs answers for every kind of list; the chain across
// setCurrentLang; and the calls that keep asking the current language only.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host_api.h"
#include "lang_test_files.h"

namespace kiv::test {
namespace {

// The local string of a plural message: forms joined by zero units.
void addPlural(LangFileContent& content, const WChar* id,
               const std::u16string& local) {
  addString(content, id, nullptr, nullptr);
  content.tables.back().records.back().localString.assignUnits(
      local.data(), static_cast<std::uint32_t>(local.size()));
}

// French lacks most messages; German has more; Spanish has one of its own.
// French's rule puts 0 with 1; German's does not.
class FallbackChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LangFileContent fr = langContent(u"fr-fr");
    fr.hasPluralForms = true;
    fr.pluralForms.assign(u"nplurals=2; plural=(n > 1);");
    addString(fr, u"hello", u"Bonjour", u"Hello");
    addString(fr, u"no local", nullptr, u"French default");
    addPlural(fr, u"apples", std::u16string(u"pomme\0pommes", 12));
    dir_.writeLang("a_fr.kivLang", fr);

    LangFileContent de = langContent(u"de");
    de.hasPluralForms = true;
    de.pluralForms.assign(u"nplurals=2; plural=(n != 1);");
    addString(de, u"hello", u"Hallo", u"Hello");
    addString(de, u"goodbye", u"Auf Wiedersehen", u"Goodbye");
    addString(de, u"no local", u"Kein Ortstext", u"German default");
    addString(de, u"empty", u"", u"Empty");
    addPlural(de, u"apples", std::u16string(u"Apfel\0\u00c4pfel", 12));
    addPlural(de, u"pears", std::u16string(u"Birne\0Birnen", 12));
    dir_.writeLang("b_de.kivLang", de);

    LangFileContent es = langContent(u"es");
    addString(es, u"goodbye", u"Adi\u00f3s", u"Goodbye");
    addString(es, u"thanks", u"Gracias", u"Thanks");
    addString(es, u"empty", u"vac\u00edo", u"Empty");
    dir_.writeLang("c_es.kivLang", es);

    man_ = createManager(dir_.wide());
    ASSERT_NE(man_, nullptr);
    ASSERT_EQ(kivLangMan_getLangCount(man_.get()), 3);
    fr_ = kivLangMan_findLangWithMatchingID(man_.get(), K(u"fr-fr"));
    de_ = kivLangMan_findLangWithMatchingID(man_.get(), K(u"de"));
    es_ = kivLangMan_findLangWithMatchingID(man_.get(), K(u"es"));
    ASSERT_TRUE(fr_ >= 0 && de_ >= 0 && es_ >= 0);
  }

  int32_t chain(std::vector<int32_t> indexes) {
    return kivLangMan_setFallbackLangs(man_.get(), indexes.data(),
                                       static_cast<int32_t>(indexes.size()));
  }

  std::u16string local(const WChar* id) {
    const kivChar* got = kivLangMan_getLocalString(man_.get(), K(id), kMiss);
    return got == kMiss ? u"(miss)" : W(got);
  }

  std::u16string plural(const WChar* id, std::uint64_t n) {
    const kivChar* got =
        kivLangMan_getPluralString(man_.get(), K(id), n, kOne, kMany);
    if (got == kOne) return u"(one)";
    if (got == kMany) return u"(many)";
    return W(got);
  }

  const kivChar* const kMiss = K(u"miss");
  const kivChar* const kOne = K(u"one");
  const kivChar* const kMany = K(u"many");
  TestDir dir_;
  Manager man_;
  int32_t fr_ = -1, de_ = -1, es_ = -1;
};

TEST_F(FallbackChainTest, EachMessageComesFromTheFirstLanguageThatHasIt) {
  ASSERT_EQ(kivLangMan_setCurrentLang(man_.get(), fr_), 1);
  ASSERT_EQ(chain({de_, es_}), 1);
  const struct {
    const char16_t* id;
    const char16_t* expected;
  } cases[] = {
      {u"hello", u"Bonjour"},            // the current language first
      {u"goodbye", u"Auf Wiedersehen"},  // then the chain in its order
      {u"thanks", u"Gracias"},           // down to the last fallback
      {u"no local", u"Kein Ortstext"},   // an absent local string passes on
      {u"empty", u""},                   // a present empty one answers
      {u"unknown", u"(miss)"},           // none has it: the caller's pointer
  };
  for (const auto& c : cases) {
    EXPECT_EQ(local(c.id), c.expected) << show(c.id);
  }
  // The order of the list decides.
  ASSERT_EQ(chain({es_, de_}), 1);
  EXPECT_EQ(local(u"goodbye"), u"Adi\u00f3s");
  EXPECT_EQ(local(u"empty"), u"vac\u00edo");
}

TEST_F(FallbackChainTest, APluralTakesTheRuleOfTheLanguageThatAnswers) {
  ASSERT_EQ(kivLangMan_setCurrentLang(man_.get(), fr_), 1);
  ASSERT_EQ(chain({de_}), 1);
  const struct {
    const char16_t* id;
    std::uint64_t n;
    const char16_t* expected;
  } cases[] = {
      {u"apples", 0, u"pomme"},    // French: 0 is singular
      {u"apples", 2, u"pommes"},   //
      {u"pears", 0, u"Birnen"},    // German: 0 is plural
      {u"pears", 1, u"Birne"},     //
      {u"pears", 7, u"Birnen"},    //
      {u"unknown", 1, u"(one)"},   // the caller's own pointers
      {u"unknown", 0, u"(many)"},  //
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plural(c.id, c.n), c.expected) << show(c.id) << " " << c.n;
  }
}

TEST_F(FallbackChainTest, TheAnswerSaysWhetherEveryListedFileLoaded) {
  Manager man = createManager(dir_.wide());
  const int32_t count = kivLangMan_getLangCount(man.get());
  const int32_t de = kivLangMan_findLangWithMatchingID(man.get(), K(u"de"));
  ASSERT_GE(de, 0);
  auto set = [&](std::vector<int32_t> list) {
    return kivLangMan_setFallbackLangs(man.get(), list.data(),
                                       static_cast<int32_t>(list.size()));
  };
  auto goodbye = [&] {
    return std::u16string(
        W(kivLangMan_getLocalString(man.get(), K(u"goodbye"), K(u"-"))));
  };
  ASSERT_EQ(kivLangMan_setCurrentLang(man.get(), -1), 1);
  EXPECT_EQ(set({de}), 1);
  EXPECT_EQ(goodbye(), u"Auf Wiedersehen");
  EXPECT_EQ(set({de, de}), 1) << "an index listed twice";
  // An index outside the catalog fails the call, the rest stays in force.
  for (const int32_t bad : {-1, count, INT32_MAX}) {
    EXPECT_EQ(set({bad, de}), 0) << bad;
    EXPECT_EQ(goodbye(), u"Auf Wiedersehen") << bad;
  }
  // A negative count or a null list with a count changes nothing.
  EXPECT_EQ(kivLangMan_setFallbackLangs(man.get(), nullptr, 1), 0);
  const int32_t one = de;
  EXPECT_EQ(kivLangMan_setFallbackLangs(man.get(), &one, -1), 0);
  EXPECT_EQ(goodbye(), u"Auf Wiedersehen");
  // Count 0 clears, with or without a list.
  EXPECT_EQ(kivLangMan_setFallbackLangs(man.get(), nullptr, 0), 1);
  EXPECT_EQ(goodbye(), u"-");
  EXPECT_EQ(kivLangMan_setFallbackLangs(nullptr, &one, 1), 0);
}

TEST_F(FallbackChainTest, AFileThatFailsToLoadIsLeftOutOfTheChain) {
  ASSERT_EQ(chain({de_}), 1);
  // The file goes bad after the catalog listed it.
  dir_.writeBytes("c_es.kivLang", "URESFILE\0garbage");
  ASSERT_EQ(kivLangMan_setCurrentLang(man_.get(), -1), 1);
  EXPECT_EQ(chain({es_, de_}), 0);
  EXPECT_EQ(local(u"goodbye"), u"Auf Wiedersehen");
  EXPECT_EQ(local(u"thanks"), u"(miss)");
}

TEST_F(FallbackChainTest, EachFileIsLoadedOnce) {
  ASSERT_EQ(kivLangMan_setCurrentLang(man_.get(), fr_), 1);
  ASSERT_EQ(chain({de_, es_}), 1);
  // Once loaded, the files are not read again: neither by lookups, nor by
  // a new list that keeps them, nor by making one of them current.
  dir_.remove("b_de.kivLang");
  dir_.remove("c_es.kivLang");
  EXPECT_EQ(chain({es_, de_}), 1);
  EXPECT_EQ(local(u"goodbye"), u"Adi\u00f3s");
  ASSERT_EQ(kivLangMan_setCurrentLang(man_.get(), de_), 1);
  EXPECT_EQ(kivLangMan_getCurrentLang(man_.get()), de_);
  EXPECT_EQ(local(u"goodbye"), u"Auf Wiedersehen");
  EXPECT_EQ(local(u"thanks"), u"Gracias");
  // The current language listed shares its table too.
  dir_.remove("a_fr.kivLang");
  ASSERT_EQ(kivLangMan_setCurrentLang(man_.get(), es_), 1);
  EXPECT_EQ(chain({de_, es_}), 1);
  EXPECT_EQ(local(u"hello"), u"Hallo");
  // A file the new list drops is released; listing it again reads it.
  EXPECT_EQ(chain({es_}), 1);
  EXPECT_EQ(chain({de_}), 0);
  EXPECT_EQ(local(u"hello"), u"(miss)");
}

TEST_F(FallbackChainTest, SetCurrentLangKeepsTheChain) {
  ASSERT_EQ(chain({de_, es_}), 1);
  const struct {
    int32_t* current;
    const char16_t* hello;
    const char16_t* goodbye;
  } cases[] = {
      {&fr_, u"Bonjour", u"Auf Wiedersehen"},
      {&de_, u"Hallo", u"Auf Wiedersehen"},  // current and listed
      {&es_, u"Hallo", u"Adi\u00f3s"},       // current ahead of its place
  };
  for (const auto& c : cases) {
    ASSERT_EQ(kivLangMan_setCurrentLang(man_.get(), *c.current), 1);
    EXPECT_EQ(local(u"hello"), c.hello) << *c.current;
    EXPECT_EQ(local(u"goodbye"), c.goodbye) << *c.current;
  }
  ASSERT_EQ(kivLangMan_setCurrentLang(man_.get(), -1), 1);
  EXPECT_EQ(local(u"hello"), u"Hallo");
}

TEST_F(FallbackChainTest, TheCurrentLanguageAloneAnswersTheOtherCalls) {
  ASSERT_EQ(kivLangMan_setCurrentLang(man_.get(), fr_), 1);
  ASSERT_EQ(chain({de_}), 1);
  EXPECT_EQ(kivLangMan_getCurrentLang(man_.get()), fr_);
  EXPECT_EQ(kivLangMan_getDefaultString(man_.get(), K(u"goodbye")), nullptr);
  EXPECT_EQ(std::u16string(
                W(kivLangMan_getDefaultString(man_.get(), K(u"no local")))),
            u"French default");
  // The companion file of the current language, not of a fallback.
  dir_.writeBytes("help_de.txt", "de");
  dir_.writeBytes("help_fr-fr.txt", "fr");
  const kivChar* found = kivLangMan_findLocalFile(
      man_.get(), K(dir_.wide().c_str()), K(u"help_"), K(u".txt"), nullptr);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::u16string(W(found)), dir_.joined(u"help_fr-fr.txt"));
}

}  // namespace
}  // namespace kiv::test
