// SPDX-License-Identifier: MIT
// The message exports as a host calls them: formatting into the caller's
// buffer in UTF-16 and UTF-8, the length a short buffer needs, the errors
// with their offsets, and the lookup that picks a plural form, formats it
// and falls back to the caller's text when a translation does not format.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host_api.h"
#include "lang_test_files.h"

namespace kiv::test {
namespace {

// Calls the C message functions as a host program does and compares the text, the returned length
// and the error record with fixed expectations. Small builders fill zeroed argument records, and
// the tests hand arrays of them to the direct formatting calls or to the lookup calls. The lookup
// tests first write language files into a test directory, create a manager over it and make a
// language current. On success the return value is the length without the terminator, on failure
// it is -1. The argument records hold borrowed pointers, so the strings behind them must outlive
// the call.
kivFormatArg intArg(int64_t v, const char* name = nullptr, int32_t flags = 0) {
  kivFormatArg a{};
  // A null name leaves the argument reachable by position, as in %2$d or {0}. A name adds the
  // braces form, as in {count}, and the position keeps working beside it.
  a.name = name;
  a.type = KIV_ARG_INT;
  a.flags = flags;
  a.value.i = v;
  return a;
}
kivFormatArg utf8Arg(const char* s, const char* name = nullptr) {
  kivFormatArg a{};
  a.name = name;
  a.type = KIV_ARG_UTF8;
  a.value.text.units = s;
  // A length of -1 says that the text runs to its terminating zero, so s must have one. Not every
  // negative value means this: the error test sets -2 here and expects KIV_FORMAT_ERROR_BAD_CALL.
  a.value.text.length = -1;
  return a;
}
// An explicit length counts UTF-16 units and may end before the terminator. There is no name
// parameter, so a pattern reaches this argument by its position.
kivFormatArg utf16Arg(const char16_t* s, int64_t length = -1) {
  kivFormatArg a{};
  a.type = KIV_ARG_UTF16;
  a.value.text.units = s;
  a.value.text.length = length;
  return a;
}
kivFormatArg doubleArg(double d) {
  kivFormatArg a{};
  a.type = KIV_ARG_DOUBLE;
  a.value.d = d;
  return a;
}

// Runs the UTF-16 call with room for 128 units and returns what it wrote, up to the first zero.
// The buffer starts uninitialised, so the result depends on the call writing a terminator. The
// call's own return value goes out through length, because the string alone cannot show whether
// the reported length agrees with it.
std::u16string format16(int32_t syntax, const char16_t* pattern,
                        const std::vector<kivFormatArg>& args,
                        int64_t* length = nullptr,
                        kivFormatError* error = nullptr) {
  kivChar buffer[128];
  const int64_t n = kivLangMan_formatMessage(syntax, K(pattern), args.data(),
                                             static_cast<int32_t>(args.size()),
                                             buffer, 128, error);
  if (length != nullptr) *length = n;
  return W(buffer);
}

TEST(MessageExports, FormatsBothSyntaxesInBothEncodings) {
  // One argument list serves both syntaxes. The length of 6 cuts the third text after the h, so
  // the trailing " xx" must not appear in any output.
  const std::vector<kivFormatArg> args = {utf8Arg("Ada", "name"),
                                          intArg(3, "count"),
                                          utf16Arg(u"Z\u00FCrich xx", 6)};
  struct Case {
    int32_t syntax;
    const char* pattern;
    const char* expected;
  };
  // Printf positions count from 1 and brace positions from 0, so %3$s and {2} both name the third
  // argument. In the select row the count 3 matches no branch called 1, so the other branch runs
  // and its inner {count} gives "3 files".
  const Case cases[] = {
      {KIV_FORMAT_PRINTF, "%2$d Dateien von %1$s", "3 Dateien von Ada"},
      {KIV_FORMAT_PRINTF, "[%3$s]", "[Z\xC3\xBCrich]"},
      {KIV_FORMAT_BRACES, "{name} ({count}) {2}", "Ada (3) Z\xC3\xBCrich"},
      {KIV_FORMAT_BRACES, "{count, select, 1 {one} other {{count} files}}",
       "3 files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    char buffer[64];
    kivFormatError error{};
    const int64_t n = kivLangMan_formatMessageUtf8(
        c.syntax, c.pattern, args.data(), 3, buffer, sizeof buffer, &error);
    EXPECT_EQ(std::string(buffer), c.expected);
    EXPECT_EQ(n, static_cast<int64_t>(std::string(c.expected).size()));
    const std::string p = c.pattern;
    // Copying char by char is a correct widening here because the patterns are plain ASCII. A
    // pattern with other characters would need real decoding.
    const std::u16string wide(p.begin(), p.end());
    const std::string e = c.expected;
    std::u16string expected16;
    for (std::size_t k = 0; k < e.size(); ++k) {
      // The expected texts hold one non-ASCII character, stored as the bytes C3 BC. The lead byte
      // yields the single unit 00FC and the extra increment skips the second byte. A new row with
      // another character starting with C3 would be turned into the wrong unit.
      if (e[k] == '\xC3') {
        expected16 += u'\u00FC';
        ++k;
      } else {
        expected16 += static_cast<char16_t>(e[k]);
      }
    }
    int64_t length = 0;
    EXPECT_EQ(format16(c.syntax, wide.c_str(), args, &length), expected16);
    EXPECT_EQ(length, static_cast<int64_t>(expected16.size()));
  }
}

TEST(MessageExports, AShortBufferGetsThePrefixAndTheLengthNeeded) {
  const std::vector<kivFormatArg> args = {doubleArg(3.14159)};
  // The full text "pi is 3.1416" has 12 bytes. Five bytes of room hold the first four and the
  // terminator, hence "pi i", while the return value still tells the full 12.
  char small[5];
  EXPECT_EQ(
      kivLangMan_formatMessageUtf8(KIV_FORMAT_PRINTF, "pi is %.4f", args.data(),
                                   1, small, sizeof small, nullptr),
      12);
  EXPECT_EQ(std::string(small), "pi i");
  // A null buffer is accepted together with size 0 and serves to measure. With a size above 0 it
  // is an error, as the end of the next test shows.
  EXPECT_EQ(kivLangMan_formatMessageUtf8(KIV_FORMAT_PRINTF, "pi is %.4f",
                                         args.data(), 1, nullptr, 0, nullptr),
            12);
}

TEST(MessageExports, ErrorsAnswerMinusOneWithKindAndOffset) {
  const kivFormatArg one = intArg(1);
  // Neither of these two bad records is used by its pattern, which is just "x". The expected
  // refusal therefore shows that the arguments are checked before formatting and not when a
  // placeholder reaches them.
  kivFormatArg badType = intArg(1);
  badType.type = 99;
  kivFormatArg badLength = utf8Arg("x");
  badLength.value.text.length = -2;
  struct Case {
    int32_t syntax;
    const char* pattern;
    const kivFormatArg* args;
    int32_t count;
    int64_t size;
    int32_t code;
    int64_t offset;
  };
  // Offsets count from the start of the pattern. In "%1$d %d" the second percent sign stands at 5,
  // where plain and numbered placeholders first mix. A missing name is reported at the name
  // itself, so "x {nobody}" gives 3 and not the brace at 2, while a select without other points at
  // its opening brace. Refused calls report 0. The row with a count of 65 passes a pointer to one
  // record, so that count has to be refused before the records are read.
  const Case cases[] = {
      {KIV_FORMAT_PRINTF, "ab %s", &one, 1, 16, KIV_FORMAT_ERROR_WRONG_TYPE, 3},
      {KIV_FORMAT_PRINTF, "%d %d", &one, 1, 16, KIV_FORMAT_ERROR_MISSING_ARG,
       3},
      {KIV_FORMAT_PRINTF, "%1$d %d", &one, 1, 16, KIV_FORMAT_ERROR_MIXED, 5},
      {KIV_FORMAT_PRINTF, "100%", &one, 1, 16, KIV_FORMAT_ERROR_SYNTAX, 3},
      {KIV_FORMAT_BRACES, "{0, select, a {b}}", &one, 1, 16,
       KIV_FORMAT_ERROR_NO_OTHER, 0},
      {KIV_FORMAT_BRACES, "x {nobody}", &one, 1, 16,
       KIV_FORMAT_ERROR_MISSING_ARG, 3},
      {KIV_FORMAT_PRINTF, nullptr, &one, 1, 16, KIV_FORMAT_ERROR_BAD_CALL, 0},
      {3, "x", &one, 1, 16, KIV_FORMAT_ERROR_BAD_CALL, 0},
      {KIV_FORMAT_PRINTF, "x", nullptr, 1, 16, KIV_FORMAT_ERROR_BAD_CALL, 0},
      {KIV_FORMAT_PRINTF, "x", &one, -1, 16, KIV_FORMAT_ERROR_BAD_CALL, 0},
      {KIV_FORMAT_PRINTF, "x", &one, 65, 16, KIV_FORMAT_ERROR_BAD_CALL, 0},
      {KIV_FORMAT_PRINTF, "x", &one, 1, -1, KIV_FORMAT_ERROR_BAD_CALL, 0},
      {KIV_FORMAT_PRINTF, "x", &badType, 1, 16, KIV_FORMAT_ERROR_BAD_CALL, 0},
      {KIV_FORMAT_PRINTF, "x", &badLength, 1, 16, KIV_FORMAT_ERROR_BAD_CALL, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern == nullptr ? "(null)" : c.pattern);
    // The starting text lets the check below tell a cleared buffer from one that was never
    // touched.
    char buffer[16] = "unchanged";
    kivFormatError error{};
    EXPECT_EQ(kivLangMan_formatMessageUtf8(c.syntax, c.pattern, c.args, c.count,
                                           buffer, c.size, &error),
              -1);
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.offset, c.offset);
    // With the size of -1 the call has no valid room to write into, so the buffer's content is
    // left out of the expectations for that row.
    if (c.size > 0) {
      EXPECT_EQ(std::string(buffer), "");
    }
    // Without an error record the answer is the same.
    EXPECT_EQ(kivLangMan_formatMessageUtf8(c.syntax, c.pattern, c.args, c.count,
                                           buffer, c.size, nullptr),
              -1);
  }
  // A null buffer with a size is refused rather than written.
  kivFormatError error{};
  EXPECT_EQ(kivLangMan_formatMessage(KIV_FORMAT_PRINTF, K(u"x"), &one, 1,
                                     nullptr, 8, &error),
            -1);
  EXPECT_EQ(error.code, KIV_FORMAT_ERROR_BAD_CALL);
}

LangFileContent germanContent() {
  LangFileContent content = langContent(u"de");
  addString(content, u"copied", u"%2$s: %1$d Dateien kopiert",
            u"Copied %d files to %s");
  // Mixes a numbered and a plain placeholder, which the printf syntax rejects with
  // KIV_FORMAT_ERROR_MIXED. The lookup tests use it to reach the path where a translation exists
  // but does not format.
  addString(content, u"broken", u"%1$d %d", u"%d items");
  addString(content, u"greeting",
            u"{gender, select, female {Liebe {name}} male {Lieber {name}} "
            u"other {Hallo {name}}}",
            nullptr);
  WString forms = u"%d Datei";
  // The zero unit separates the singular from the plural form inside one string. It has to be
  // pushed by itself, since appending from a literal stops at the first zero.
  forms.push_back(0);
  forms += u"%d Dateien";
  addString(content, u"files", nullptr, nullptr);
  WString defaults = u"%d file";
  defaults.push_back(0);
  defaults += u"%d files";
  // addString is given null texts and the record it put last is then filled by hand. assignUnits
  // takes an explicit length, so the embedded zero and the second form after it are kept.
  kiv::StringRecord& plural = content.tables.back().records.back();
  plural.localString.assignUnits(forms.data(),
                                 static_cast<std::uint32_t>(forms.size()));
  plural.defaultString.assignUnits(defaults.data(),
                                   static_cast<std::uint32_t>(defaults.size()));
  return content;
}

TEST(MessageExports, TheLookupFormatsTheCurrentLanguagesText) {
  TestDir dir;
  dir.writeLang("de.kivLang", germanContent());
  Manager man = createManager(dir.wide());
  ASSERT_EQ(kivLangMan_setCurrentLang(man.get(), 0), 1);
  struct Case {
    const char16_t* id;
    const char16_t* singular;
    const char16_t* plural;
    int32_t syntax;
    std::vector<kivFormatArg> args;
    const char16_t* expected;
  };
  // The translation of "copied" numbers its placeholders and so prints the second argument first.
  // The gender "x" matches neither female nor male and falls to other. KIV_ARG_COUNT marks the
  // number that chooses between forms: 1 gives "1 Datei", 7 gives "7 Dateien". An unknown id with
  // count 2 and no plural text uses the singular, hence "2 file".
  const Case cases[] = {
      {u"copied",
       u"Copied %d files to %s",
       nullptr,
       KIV_FORMAT_PRINTF,
       {intArg(4), utf8Arg("/tmp")},
       u"/tmp: 4 Dateien kopiert"},
      {u"greeting",
       u"Hello {name}",
       nullptr,
       KIV_FORMAT_BRACES,
       {utf8Arg("Ada", "name"), utf8Arg("female", "gender")},
       u"Liebe Ada"},
      {u"greeting",
       u"Hello {name}",
       nullptr,
       KIV_FORMAT_BRACES,
       {utf8Arg("Kim", "name"), utf8Arg("x", "gender")},
       u"Hallo Kim"},
      {u"files",
       u"%d file",
       u"%d files",
       KIV_FORMAT_PRINTF,
       {intArg(1, nullptr, KIV_ARG_COUNT)},
       u"1 Datei"},
      {u"files",
       u"%d file",
       u"%d files",
       KIV_FORMAT_PRINTF,
       {intArg(7, nullptr, KIV_ARG_COUNT)},
       u"7 Dateien"},
      // Unknown ids take the caller's text, chosen by the count.
      {u"unknown",
       u"%d file",
       u"%d files",
       KIV_FORMAT_PRINTF,
       {intArg(2, nullptr, KIV_ARG_COUNT)},
       u"2 files"},
      {u"unknown",
       u"%d file",
       nullptr,
       KIV_FORMAT_PRINTF,
       {intArg(2, nullptr, KIV_ARG_COUNT)},
       u"2 file"},
      // A translation that does not format gives way to the fallback.
      {u"broken",
       u"%d items",
       nullptr,
       KIV_FORMAT_PRINTF,
       {intArg(5)},
       u"5 items"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(show(c.id));
    kivChar buffer[64];
    kivFormatError error{};
    const int64_t n = kivLangMan_getFormattedString(
        man.get(), K(c.id), K(c.singular), K(c.plural), c.syntax, c.args.data(),
        static_cast<int32_t>(c.args.size()), buffer, 64, &error);
    EXPECT_EQ(std::u16string(W(buffer)), c.expected);
    EXPECT_EQ(n, static_cast<int64_t>(std::u16string(c.expected).size()));
  }
}

TEST(MessageExports, TheLookupReportsWhatItCannotFormat) {
  TestDir dir;
  dir.writeLang("de.kivLang", germanContent());
  Manager man = createManager(dir.wide());
  ASSERT_EQ(kivLangMan_setCurrentLang(man.get(), 0), 1);
  const kivFormatArg five = intArg(5);
  const kivFormatArg text = utf8Arg("x", nullptr);
  // Text cannot serve as a count, so flagging it makes the call itself invalid, even though
  // "unknown" with the fallback "%d" has something to format.
  kivFormatArg textCount = text;
  textCount.flags = KIV_ARG_COUNT;
  struct Case {
    kivLangManHandle handle;
    const char16_t* id;
    const char16_t* fallback;
    const kivFormatArg* arg;
    int32_t code;
    int64_t offset;
  };
  // The first row can tell the two failures apart: the translation "%1$d %d" would report
  // KIV_FORMAT_ERROR_MIXED at 5, the fallback "%s" with an integer reports the wrong type at 0.
  const Case cases[] = {
      // The translation and the fallback both fail: the fallback's error.
      {man.get(), u"broken", u"%s", &five, KIV_FORMAT_ERROR_WRONG_TYPE, 0},
      {man.get(), u"unknown", nullptr, &five, KIV_FORMAT_ERROR_NO_TEXT, 0},
      {man.get(), u"unknown", u"%d", &textCount, KIV_FORMAT_ERROR_BAD_CALL, 0},
      {nullptr, u"copied", u"x", &five, KIV_FORMAT_ERROR_BAD_CALL, 0},
      {man.get(), nullptr, u"x", &five, KIV_FORMAT_ERROR_BAD_CALL, 0},
  };
  for (const Case& c : cases) {
    kivChar buffer[16];
    kivFormatError error{};
    EXPECT_EQ(kivLangMan_getFormattedString(c.handle, K(c.id), K(c.fallback),
                                            nullptr, KIV_FORMAT_PRINTF, c.arg,
                                            1, buffer, 16, &error),
              -1);
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.offset, c.offset);
    EXPECT_EQ(buffer[0], 0);
  }
}

// The UTF-8 lookup-and-format on a UTF-8 manager with French current and
// German after it: the texts of both, in UTF-8, as the UTF-16 call gives
// them.
TEST(MessageExports, TheUtf8LookupFormatsFromTheFallbacksToo) {
  TestDir dir;
  dir.writeLang("a_de.kivLang", germanContent());
  LangFileContent fr = langContent(u"fr");
  // French holds just this one message of its own, so the other ids have to come from German or
  // from the caller. German has a greeting too, but the current language goes first.
  addString(fr, u"greeting", u"Bonjour {name} \u00e0 {place}", nullptr);
  dir.writeLang("b_fr.kivLang", fr);
  const std::string dir8 = dir.path().u8string();
  Manager man(kivLangMan_createUtf8(dir8.c_str(), "", nullptr));
  ASSERT_NE(man, nullptr);
  // The indexes are looked up by tag, so the test does not depend on the order in which the two
  // files are listed.
  const int32_t de = kivLangMan_findLangWithMatchingID(man.get(), K(u"de"));
  const int32_t frIndex =
      kivLangMan_findLangWithMatchingID(man.get(), K(u"fr"));
  ASSERT_EQ(kivLangMan_setCurrentLang(man.get(), frIndex), 1);
  ASSERT_EQ(kivLangMan_setFallbackLangs(man.get(), &de, 1), 1);
  struct Case {
    const char* id;
    const char* singular;
    const char* plural;
    int32_t syntax;
    std::vector<kivFormatArg> args;
    const char* expected;
  };
  // "copied" and "files" are answered by the German fallback. "broken" is found there as well, but
  // it does not format, so the caller's "%d items" is used.
  const Case cases[] = {
      {"greeting",
       "Hello {name}",
       nullptr,
       KIV_FORMAT_BRACES,
       {utf8Arg("Ada", "name"), utf8Arg("Paris", "place")},
       "Bonjour Ada \xC3\xA0 Paris"},
      {"copied",
       "Copied %d files to %s",
       nullptr,
       KIV_FORMAT_PRINTF,
       {intArg(4), utf8Arg("/tmp")},
       "/tmp: 4 Dateien kopiert"},
      {"files",
       "%d file",
       "%d files",
       KIV_FORMAT_PRINTF,
       {intArg(7, nullptr, KIV_ARG_COUNT)},
       "7 Dateien"},
      {"unknown",
       "%d file",
       "%d files",
       KIV_FORMAT_PRINTF,
       {intArg(2, nullptr, KIV_ARG_COUNT)},
       "2 files"},
      {"broken",
       "%d items",
       nullptr,
       KIV_FORMAT_PRINTF,
       {intArg(5)},
       "5 items"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    char buffer[64];
    kivFormatError error{};
    const auto count = static_cast<int32_t>(c.args.size());
    const int64_t n = kivLangMan_getFormattedStringUtf8(
        man.get(), c.id, c.singular, c.plural, c.syntax, c.args.data(), count,
        buffer, 64, &error);
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(n, static_cast<int64_t>(std::string(c.expected).size()));
    // Measured without a buffer, the same length.
    EXPECT_EQ(kivLangMan_getFormattedStringUtf8(
                  man.get(), c.id, c.singular, c.plural, c.syntax,
                  c.args.data(), count, nullptr, 0, &error),
              n);
  }
  // Misuse: the failure result, an empty buffer.
  char buffer[8] = "x";
  kivFormatError error{};
  const kivFormatArg five = intArg(5);
  EXPECT_EQ(kivLangMan_getFormattedStringUtf8(nullptr, "copied", "x", nullptr,
                                              KIV_FORMAT_PRINTF, &five, 1,
                                              buffer, 8, &error),
            -1);
  EXPECT_EQ(error.code, KIV_FORMAT_ERROR_BAD_CALL);
  EXPECT_EQ(buffer[0], 0);
  // The manager and the id are valid here, but no language knows the id and both caller texts are
  // null. That is reported as missing text and not as a bad call.
  EXPECT_EQ(kivLangMan_getFormattedStringUtf8(man.get(), "unknown", nullptr,
                                              nullptr, KIV_FORMAT_PRINTF, &five,
                                              1, buffer, 8, &error),
            -1);
  EXPECT_EQ(error.code, KIV_FORMAT_ERROR_NO_TEXT);
}

// On a manager of the UTF-16 call the UTF-8 lookup formats the fallback.
TEST(MessageExports, TheUtf8LookupOnAUtf16ManagerFormatsTheFallback) {
  TestDir dir;
  dir.writeLang("de.kivLang", germanContent());
  Manager man = createManager(dir.wide());
  ASSERT_EQ(kivLangMan_setCurrentLang(man.get(), 0), 1);
  const kivFormatArg args[] = {intArg(4), utf8Arg("/tmp")};
  char buffer[64];
  kivFormatError error{};
  // The German file does translate "copied", and that text would be 23 bytes long: "/tmp: 4
  // Dateien kopiert". The expected 22 and the English words show that the caller's text was used.
  EXPECT_EQ(kivLangMan_getFormattedStringUtf8(
                man.get(), "copied", "Copied %d files to %s", nullptr,
                KIV_FORMAT_PRINTF, args, 2, buffer, 64, &error),
            22);
  EXPECT_STREQ(buffer, "Copied 4 files to /tmp");
}

}  // namespace
}  // namespace kiv::test
