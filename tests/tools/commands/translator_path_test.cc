// SPDX-License-Identifier: MIT
// What a translator meets going from a template to a checked catalog, end
// to end through the built binary: references of every kind, charsets, the
// language a catalog's name gives, plural rules the library cannot use.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tools/kivlang_runner.h"
#include "tools/po_fixtures.h"

namespace kiv::test {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class TranslatorPathTest : public ::testing::Test {
 protected:
  const fs::path& dir() const { return temp_.path(); }
  void write(const std::string& name, const std::string& text) {
    writeFileText(dir() / fs::u8path(name), text);
  }
  RunResult run(const std::vector<std::string>& args) {
    return runKivlang(args, dir(), {"LC_ALL=C", "LANG=C"});
  }
  // The "tag" line of `dump` of a language file.
  std::string tagOf(const std::string& file) {
    const RunResult r = run({"dump", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto at = r.out.find("\"tag\": ");
    if (at == std::string::npos) return {};
    // "tag": "sr-latn",
    return r.out.substr(at + 8, r.out.find('\n', at) - at - 10);
  }
  TempDir temp_;
};

// German: both messages of the references translated.
const std::string kGermanPo =
    poHeader(
        {"Language: de", kUtf8, "Plural-Forms: nplurals=2; plural=(n != 1);"}) +
    "msgid \"File\"\nmsgstr \"Datei\"\n\n"
    "msgid \"%d file\"\nmsgid_plural \"%d files\"\n"
    "msgstr[0] \"%d Datei\"\nmsgstr[1] \"%d Dateien\"\n";

TEST_F(TranslatorPathTest, CheckTakesEveryReferenceTheOtherCommandsTake) {
  write("de.po", kGermanPo);
  ASSERT_EQ(run({"build", "de.po", "-o", "de.kivLang"}).exitCode, 0);
  // A template as xgettext writes it: the plural rule's placeholders.
  write("messages.pot",
        poHeader({"Content-Type: text/plain; charset=CHARSET",
                  "Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;"}) +
            "msgid \"File\"\nmsgstr \"\"\n\n"
            "msgid \"%d file\"\nmsgid_plural \"%d files\"\n"
            "msgstr[0] \"\"\nmsgstr[1] \"\"\n");
  write(
      "en.json",
      R"({"tag": "en", "strings": {"File": "File", "%d file": )"
      R"({"local": ["%d file", "%d files"], "default": ["%d file", "%d files"]}}})");
  write("en.po", poHeader({"Language: en", kUtf8}) +
                     "msgid \"File\"\nmsgstr \"\"\n\n"
                     "msgid \"%d file\"\nmsgid_plural \"%d files\"\n"
                     "msgstr[0] \"\"\nmsgstr[1] \"\"\n");
  ASSERT_EQ(run({"build", "en.po", "-o", "en.kivLang"}).exitCode, 0);
  fs::create_directory(dir() / "cat");
  fs::copy_file(dir() / "de.kivLang", dir() / "cat" / "de.kivLang");
  for (const char* reference :
       {"messages.pot", "en.json", "en.po", "en.kivLang"}) {
    SCOPED_TRACE(reference);
    const RunResult check =
        run({"check", "de.kivLang", "--against", reference});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_TRUE(contains(check.out, "2 of 2 reference ids translated"))
        << check.out;
    const RunResult status = run({"status", "cat", "--against", reference});
    EXPECT_EQ(status.exitCode, 0) << status.err;
    const RunResult pseudo = run({"pseudo", reference, "-o", "pseudo.kivLang"});
    EXPECT_EQ(pseudo.exitCode, 0) << pseudo.err;
  }
  // A reference that cannot be read says why.
  write("broken.json", "{\"strings\": [1]}");
  const RunResult broken =
      run({"check", "de.kivLang", "--against", "broken.json"});
  EXPECT_EQ(broken.exitCode, 2);
  EXPECT_TRUE(contains(broken.err, "kivlang: broken.json: ")) << broken.err;
  EXPECT_FALSE(contains(broken.err, "not a valid")) << broken.err;
}

TEST_F(TranslatorPathTest, RefusesCharsetsThatDoNotKeepAscii) {
  struct Case {
    const char* charset;
    bool builds;
  };
  const std::vector<Case> cases = {
      {"IBM037", false}, {"EBCDIC-US", false}, {"UTF-16", false},
      {"UTF-32", false}, {"ISO-8859-2", true}, {"SHIFT_JIS", true},
      {"UTF-8", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    write("c.po", poHeader({"Language: de",
                            (std::string("Content-Type: text/plain; charset=") +
                             c.charset)
                                .c_str()}) +
                      "msgid \"Open\"\nmsgstr \"Offen\"\n");
    fs::remove(dir() / "c.kivLang");
    const RunResult r = run({"build", "c.po", "-o", "c.kivLang"});
    if (c.builds) {
      EXPECT_EQ(r.exitCode, 0) << r.err;
      continue;
    }
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_TRUE(contains(r.err, std::string("kivlang: c.po: the charset ") +
                                    c.charset + " is not ASCII-compatible"))
        << r.err;
    EXPECT_FALSE(fs::exists(dir() / "c.kivLang"));
    const RunResult check = run({"check", "c.po"});
    EXPECT_EQ(check.exitCode, 1) << check.out;
    EXPECT_TRUE(contains(check.out, "is not ASCII-compatible")) << check.out;
  }
}

TEST_F(TranslatorPathTest, KeepsTheScriptTheFileNameGivesAndTheHeaderLacks) {
  struct Case {
    const char* file;
    const char* language;  // the header's, or "" for none
    const char* tag;
  };
  const std::vector<Case> cases = {
      {"sr@latin.po", "sr", "sr-latn"},
      {"sr@latin.po", "sr_RS", "sr-latn-rs"},
      {"sr@latin.po", "sr@latin", "sr-latn"},
      {"sr@latin.po", "", "sr-latn"},
      {"sr.po", "sr", "sr"},
      // A header that names a script, or another language, wins.
      {"sr@latin.po", "sr@cyrillic", "sr-cyrl"},
      {"sr@latin.po", "de", "de"},
      // A modifier that names no script is no script.
      {"en@quot.po", "en", "en"},
      {"zh_Hant.po", "zh_TW", "zh-hant-tw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.language);
    const std::string field = std::string("Language: ") + c.language;
    const std::string text =
        *c.language ? poHeader({field.c_str(), kUtf8}) : poHeader({kUtf8});
    write(c.file, text + "msgid \"Open\"\nmsgstr \"Otvori\"\n");
    const RunResult r = run({"build", c.file, "-o", "out.kivLang"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(tagOf("out.kivLang"), c.tag);
  }
}

TEST_F(TranslatorPathTest, ReportsPluralRulesTheLibraryCannotUse) {
  enum class Kind {
    kUsable,
    kDropped,  // gettext evaluates it, the library cannot
    kIgnored,  // neither reads it: both answer "n != 1"
  };
  struct Case {
    const char* name;
    std::string rule;
    Kind kind;
  };
  const std::string deep =
      std::string(70, '(') + "n != 1" + std::string(70, ')');
  std::string sum = "(n";
  for (int i = 0; i < 300; ++i) sum += " + n";
  sum += ") > 1";
  const std::vector<Case> cases = {
      {"70 nested parentheses", "nplurals=2; plural=" + deep + ";",
       Kind::kDropped},
      {"300 operations", "nplurals=2; plural=" + sum + ";", Kind::kDropped},
      {"a constant of 2^64", "nplurals=2; plural=n != 18446744073709551616;",
       Kind::kDropped},
      {"a constant of 2^64 - 1",
       "nplurals=2; plural=n != 18446744073709551615;", Kind::kUsable},
      {"20 nested parentheses",
       "nplurals=2; plural=" + std::string(20, '(') + "n != 1" +
           std::string(20, ')') + ";",
       Kind::kUsable},
      // A real catalog's misspelling, which msgfmt -c passes.
      {"no nplurals=", "nplural=1; plural=0;", Kind::kIgnored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string field = "Plural-Forms: " + c.rule;
    // (msgfmt -c refuses a catalog without nplurals= that has plural
    // messages: the ignored rule's catalog has none, as the real one.)
    write("p.po", poHeader({"Language: de", kUtf8, field.c_str()}) +
                      (c.kind == Kind::kIgnored
                           ? "msgid \"File\"\nmsgstr \"Datei\"\n"
                           : "msgid \"%d file\"\nmsgid_plural \"%d files\"\n"
                             "msgstr[0] \"%d Datei\"\nmsgstr[1] \"%d "
                             "Dateien\"\n"));
    const RunResult check = run({"check", "p.po", "-q"});
    const RunResult quiet = run({"build", "p.po", "-q", "-o", "p.kivLang"});
    const RunResult build = run({"build", "p.po", "-o", "p.kivLang"});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(build.exitCode, 0) << build.err;
    const bool warned =
        contains(build.err, "kivlang: p.po:5: warning: the plural rule");
    switch (c.kind) {
      case Kind::kUsable:
        EXPECT_EQ(check.exitCode, 0) << check.out;
        EXPECT_EQ(quiet.err, "");
        EXPECT_FALSE(warned) << build.err;
        break;
      case Kind::kDropped:
        EXPECT_EQ(check.exitCode, 1) << check.out;
        EXPECT_TRUE(contains(check.out, "p.po:5: error: the plural rule"))
            << check.out;
        // -q hides what a build may live with, not a rule it goes without.
        EXPECT_TRUE(
            contains(quiet.err, "kivlang: p.po:5: warning: the plural rule"))
            << quiet.err;
        EXPECT_TRUE(contains(quiet.err, "\"n != 1\" applies")) << quiet.err;
        EXPECT_TRUE(warned) << build.err;
        break;
      case Kind::kIgnored:
        EXPECT_EQ(check.exitCode, 0) << check.out;
        EXPECT_EQ(quiet.err, "");
        EXPECT_TRUE(warned) << build.err;
        break;
    }
  }
}

}  // namespace
}  // namespace kiv::test
