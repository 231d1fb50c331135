// SPDX-License-Identifier: MIT
// Plural lookups over language files that none of our tools wrote, built
// by the independent builder (lang_file_layout.h): a writer that knows the
// format alone may store zero units inside an ordinary local string, and
// only the file's plural rule chunk or a record's msgid, 0, msgid_plural
// default makes such a record a plural message.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "kiv_lang.h"
#include "lang_file_layout.h"
#include "sample_dir.h"

namespace kiv::reliability {
namespace {

const KivString kSingular = toKiv(u"host singular");
const KivString kPlural = toKiv(u"host plural");

// A file with one table holding the given records, and the rule's text
// when there is one.
Bytes fileWith(const std::optional<std::u16string>& rule,
               const std::vector<SampleRecord>& records) {
  SampleLanguage lang;
  lang.tag = u"xx";
  lang.nativeLangName = u"Xlang";
  lang.pluralForms = rule;
  lang.tables.push_back(SampleTable{std::nullopt, std::nullopt, records});
  return buildLangFile(lang);
}

SampleRecord record(const std::u16string& id, const std::u16string& local,
                    const std::u16string& defaults) {
  SampleRecord r;
  r.id = id;
  r.localString = local;
  r.defaultString = defaults;
  return r;
}

// What a plural lookup answers: the text, or "HOST" for the host's own
// fallback pointer of that count.
std::u16string answer(kivLangManHandle h, const std::u16string& id,
                      std::uint64_t n) {
  const KivString k = toKiv(id);
  const kivChar* got = kivLangMan_getPluralString(
      h, k.c_str(), n, kSingular.c_str(), kPlural.c_str());
  if (got == (n == 1 ? kSingular.c_str() : kPlural.c_str())) return u"HOST";
  if (got == nullptr) return u"(null)";
  return fromKiv(got);
}

TEST(ForeignPluralTest, TheRuleChunkOrAPluralDefaultMakesAPluralRecord) {
  using namespace std::string_literals;
  const std::vector<SampleRecord> records = {
      // An ordinary text with zero units inside, its default a plain text.
      record(u"inner zero", u"abc\0\0junk"s, u"abc default"),
      // A plural message as our writer keeps one.
      record(u"plural", u"f0\0f1"s, u"%d file\0%d files"s),
      // Exactly one zero unit: two empty forms.
      record(u"two empty", u"\0"s, u"a\0b"s),
      record(u"plain", u"text", u"text default"),
      // A plural message of a single form (a language of one form).
      record(u"one form", u"only", u"%d file\0%d files"s),
  };
  struct Case {
    const char* name;
    std::optional<std::u16string> rule;
    const char16_t* id;
    std::uint64_t n;
    const char16_t* expected;  // "HOST": the host's fallback pointer
  };
  const std::u16string threeForms = u"nplurals=3; plural=n%3;";
  const Case cases[] = {
      {"no rule, ordinary text", std::nullopt, u"inner zero", 1, u"abc"},
      {"no rule, ordinary text", std::nullopt, u"inner zero", 2, u"HOST"},
      {"no rule, ordinary text", std::nullopt, u"inner zero", 0, u"HOST"},
      {"no rule, plural default", std::nullopt, u"plural", 1, u"f0"},
      {"no rule, plural default", std::nullopt, u"plural", 2, u"f1"},
      {"no rule, one zero unit", std::nullopt, u"two empty", 1, u""},
      {"no rule, one zero unit", std::nullopt, u"two empty", 2, u""},
      {"no rule, plain", std::nullopt, u"plain", 1, u"text"},
      {"no rule, plain", std::nullopt, u"plain", 2, u"HOST"},
      {"no rule, a single form", std::nullopt, u"one form", 2, u"only"},
      {"no rule, a single form", std::nullopt, u"one form", 1, u"only"},
      {"rule, inner zeros are forms", threeForms, u"inner zero", 0, u"abc"},
      {"rule, inner zeros are forms", threeForms, u"inner zero", 1, u""},
      {"rule, inner zeros are forms", threeForms, u"inner zero", 2, u"junk"},
      {"rule, one zero unit", threeForms, u"two empty", 1, u""},
      {"rule, one zero unit, past the forms", threeForms, u"two empty", 2, u""},
      {"rule, plain", threeForms, u"plain", 1, u"HOST"},
      {"rule, a single form past it", threeForms, u"one form", 2, u"only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " n=" << c.n);
    TempDir dir("foreign_plural");
    dir.writeFile("lang_xx.kivLang", fileWith(c.rule, records));
    const KivString path = kivPath(dir);
    const KivString prefix = toKiv(u"lang_");
    kivLangManHandle h =
        kivLangMan_create(path.c_str(), prefix.c_str(), nullptr);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(kivLangMan_setCurrentLang(h, 0), 1);
    EXPECT_EQ(answer(h, c.id, c.n), c.expected);
    // The fifteen read every record up to its first zero unit.
    const KivString id = toKiv(c.id);
    const kivChar* local = kivLangMan_getLocalString(h, id.c_str(), nullptr);
    ASSERT_NE(local, nullptr);
    kivLangMan_destroy(h);
  }
}

TEST(ForeignPluralTest, OneZeroUnitGivesTwoDistinctEmptyForms) {
  using namespace std::string_literals;
  TempDir dir("foreign_plural");
  dir.writeFile("lang_xx.kivLang", fileWith(u"nplurals=2; plural=n!=1;",
                                            {record(u"e", u"\0"s, u"a\0b"s)}));
  const KivString path = kivPath(dir);
  const KivString prefix = toKiv(u"lang_");
  kivLangManHandle h = kivLangMan_create(path.c_str(), prefix.c_str(), nullptr);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(kivLangMan_setCurrentLang(h, 0), 1);
  const KivString id = toKiv(u"e");
  const kivChar* one = kivLangMan_getPluralString(
      h, id.c_str(), 1, kSingular.c_str(), kPlural.c_str());
  const kivChar* many = kivLangMan_getPluralString(
      h, id.c_str(), 2, kSingular.c_str(), kPlural.c_str());
  // Form 1 starts right after the zero unit that ends form 0.
  ASSERT_NE(one, kSingular.c_str());
  ASSERT_NE(many, kPlural.c_str());
  EXPECT_EQ(one[0], 0);
  EXPECT_EQ(many, one + 1);
  kivLangMan_destroy(h);
}

}  // namespace
}  // namespace kiv::reliability
