// SPDX-License-Identifier: MIT
// What a translator meets going from a template to a checked catalog, end
// to end through the built binary: references of every kind, charsets, the
// language a catalog's name gives, plural rules the library cannot use.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tools/kivlang_runner.h"
#include "tools/po_fixtures.h"

namespace kiv::test {
namespace {

namespace fs = std::filesystem;

// A plain substring test. An empty part is found in any text, so pass a part that can really be
// absent.
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// gtest builds a new fixture object for each TEST_F, so a test starts with its own temp_
// directory, and files of the same name, such as de.json or lang/de.kivLang, never meet between
// tests. The helpers work inside that directory: write puts sources there, run starts the binary
// on them by relative name, and the tests then look at the exit code, the two output streams and
// the files left behind.
class TranslatorPathTest : public ::testing::Test {
 protected:
  const fs::path& dir() const { return temp_.path(); }
  // The name is taken as UTF-8 through u8path, so it does not depend on the platform's narrow
  // encoding.
  void write(const std::string& name, const std::string& text) {
    writeFileText(dir() / fs::u8path(name), text);
  }
  // The C locale is forced because the tests compare message texts, which must not follow the
  // language settings of the machine that runs them.
  RunResult run(const std::vector<std::string>& args) {
    return runKivlang(args, dir(), {"LC_ALL=C", "LANG=C"});
  }
  // kivlang with its standard output on /dev/full, as a user's
  // "> /dev/full" puts it (the words need no quoting here).
  RunResult runIntoFullDevice(const std::vector<std::string>& args) {
    // KIVLANG_PATH is a string literal that joins with the quotes around it. The single quotes let
    // spaces through, but a directory or word that itself holds a single quote would end its
    // quoting early, so the arguments must not contain one.
    std::string line = "cd '" + dir().string() + "' && '" KIVLANG_PATH "'";
    for (const std::string& a : args) line += " '" + a + "'";
    // Standard output goes to the device, so out.out stays empty and only the error text can be
    // examined. err.txt is a relative name and lands in the test directory because the cd has run
    // first.
    line += " >/dev/full 2>err.txt";
    RunResult out;
    const int status = std::system(line.c_str());
    // std::system returns a wait status, not an exit code, and WEXITSTATUS takes the code out of
    // it. When the shell did not start or did not exit normally the result is -1, which no case
    // expects.
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    out.err = readFileText(dir() / "err.txt");
    return out;
  }
  // The "tag" line of `dump` of a language file.
  std::string tagOf(const std::string& file) {
    const RunResult r = run({"dump", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // For the line "tag": "sr-latn", the key, colon, space and opening quote take 8 characters.
    // The line end is 17 after at, and 17 - 10 = 7 leaves out those 8 and the closing quote and
    // comma, which gives sr-latn. Without a tag the result is empty, which matches no expected
    // tag.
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

// The references hold the same two ids, one plain and one with plural forms, so check must give
// the same count for each format. A reference with empty translations, like the template, still
// counts in full because only its ids matter here.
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
  // status takes a directory, so the catalog under test gets one of its own. In the test's main
  // directory en.kivLang and the pseudo.kivLang written below would lie beside it.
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
    // pseudo takes the reference as its source, not behind --against, so this shows that the same
    // file also serves as input to a command that builds from it.
    const RunResult pseudo = run({"pseudo", reference, "-o", "pseudo.kivLang"});
    EXPECT_EQ(pseudo.exitCode, 0) << pseudo.err;
  }
  // A reference that cannot be read says why.
  write("broken.json", "{\"strings\": [1]}");
  // The text is well-formed JSON of the wrong shape: strings is an array where an object belongs.
  // The error must therefore name the file and the actual reason instead of calling the file
  // invalid. Exit code 2 stands for a command that could not do its work, while check uses 1 for
  // findings.
  const RunResult broken =
      run({"check", "de.kivLang", "--against", "broken.json"});
  EXPECT_EQ(broken.exitCode, 2);
  EXPECT_TRUE(contains(broken.err, "kivlang: broken.json: ")) << broken.err;
  EXPECT_FALSE(contains(broken.err, "not a valid")) << broken.err;
}

// The bytes of the catalog are plain ASCII in each case and only the declared charset differs. A
// refusal thus comes from the name in the header, not from bytes that failed to decode.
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
    // The temporary string behind c_str() lives until the end of the whole write statement, so the
    // pointer is still good while poHeader uses it.
    write("c.po", poHeader({"Language: de",
                            (std::string("Content-Type: text/plain; charset=") +
                             c.charset)
                                .c_str()}) +
                      "msgid \"Open\"\nmsgstr \"Offen\"\n");
    // Takes away the output of the round before. Otherwise the test below that a refused catalog
    // leaves no file could see an older one, depending on the order of the cases.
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
    // build refuses the source with exit code 2, but check treats the same charset as a finding
    // about the catalog and answers 1, with the reason on standard output.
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
    // An empty language leaves out the whole Language line instead of writing an empty one, so
    // this case tests a header without the field. field is a named string because poHeader gets a
    // pointer into it.
    const std::string text =
        *c.language ? poHeader({field.c_str(), kUtf8}) : poHeader({kUtf8});
    write(c.file, text + "msgid \"Open\"\nmsgstr \"Otvori\"\n");
    const RunResult r = run({"build", c.file, "-o", "out.kivLang"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The tag is read back out of the built file through dump, so the test covers what was stored
    // and not just what build decided.
    EXPECT_EQ(tagOf("out.kivLang"), c.tag);
  }
}

TEST_F(TranslatorPathTest, ReportsPluralRulesTheLibraryCannotUse) {
  // The kind fixes the whole expected outcome of a case: the exit code of check, what a quiet
  // build still prints and whether a normal build warns. The switch at the end of the loop spells
  // that out.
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
  // The parentheses do not change the meaning: the rule is still n != 1. Only its nesting depth is
  // new, so 70 levels being dropped and 20 being usable shows that a limit on depth is at work.
  const std::string deep =
      std::string(70, '(') + "n != 1" + std::string(70, ')');
  // Builds a flat expression of 301 operands and 300 additions, followed by one comparison. It has
  // a single pair of parentheses, so it tests length separately from depth.
  std::string sum = "(n";
  for (int i = 0; i < 300; ++i) sum += " + n";
  sum += ") > 1";
  // The two constants are neighbours on either side of the 64-bit limit: 18446744073709551615 is
  // the largest value an unsigned 64-bit integer holds, and one more no longer fits.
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
    // check runs with -q, yet a dropped rule must still show, because it is an error there. The
    // build runs twice, quiet and normal, and the difference between the two error texts is what
    // separates the kinds.
    const RunResult check = run({"check", "p.po", "-q"});
    const RunResult quiet = run({"build", "p.po", "-q", "-o", "p.kivLang"});
    const RunResult build = run({"build", "p.po", "-o", "p.kivLang"});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(build.exitCode, 0) << build.err;
    // The 5 is the line of the Plural-Forms field. It is the third field given to poHeader, after
    // two lines that open the entry, so adding a field before it or reordering the fields changes
    // this number.
    const bool warned =
        contains(build.err, "kivlang: p.po:5: warning: the plural rule");
    // Both builds succeed for all kinds, since a rule that cannot be used costs only the rule and
    // not the catalog. A dropped rule fails check and warns even under -q; an ignored one passes
    // check and is mentioned only by the normal build.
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

TEST_F(TranslatorPathTest, NamesAPoSourcesLanguageInItsOwnLanguage) {
  struct Case {
    const char* language;
    std::vector<std::string> options;
    // The expected value includes its JSON quotes, because dump writes an unknown name as a bare
    // null and the two must stay distinguishable.
    const char* nativeLang;  // as dump writes it
    const char* nativeSubLang;
  };
  const std::vector<Case> cases = {
      {"de_CH", {}, "\"Deutsch\"", "\"Schweiz\""},
      {"de", {}, "\"Deutsch\"", "null"},
      {"sr@latin", {}, "\"srpski\"", "null"},
      {"xx", {}, "null", "null"},
      // Each option wins for its own name.
      {"de_CH",
       {"--native", "Schwiizerdütsch"},
       "\"Schwiizerdütsch\"",
       "\"Schweiz\""},
      {"de_CH", {"--native-sub", "Suisse"}, "\"Deutsch\"", "\"Suisse\""},
      // --tag decides the language, so it decides the names.
      {"de", {"--tag", "fr-ca"}, "\"français\"", "\"Canada\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " +
                 (c.options.empty() ? "" : c.options[0]));
    const std::string field = std::string("Language: ") + c.language;
    write("n.po", poHeader({field.c_str(), kUtf8}) +
                      "msgid \"Open\"\nmsgstr \"Offen\"\n");
    // The options of the case follow the fixed arguments, so an empty list runs the plain build
    // and shows the names that come from the language alone.
    std::vector<std::string> args = {"build", "n.po", "-o", "n.kivLang"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult r = run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const RunResult dump = run({"dump", "n.kivLang"});
    // The comma and line end after the value make the match cover the whole value, so a longer
    // name that merely starts alike would not pass.
    EXPECT_TRUE(contains(
        dump.out, std::string("\"nativeLang\": ") + c.nativeLang + ",\n"))
        << dump.out;
    EXPECT_TRUE(contains(
        dump.out, std::string("\"nativeSubLang\": ") + c.nativeSubLang + ",\n"))
        << dump.out;
  }
  // A JSON source's names are its own: none stays none.
  write("de-ch.json", R"({"tag": "de-ch", "strings": {"Open": "Offen"}})");
  // The tag is de-ch, for which a PO source gets Deutsch and Schweiz above. The null here thus
  // shows that a JSON source's missing names are not filled in from its tag.
  ASSERT_EQ(run({"build", "de-ch.json", "-o", "j.kivLang"}).exitCode, 0);
  EXPECT_TRUE(
      contains(run({"dump", "j.kivLang"}).out, "\"nativeLang\": null,\n"));
}

// One reference, one language whose messages fall under every count.
const char kStatusReference[] = R"({
  "tag": "en", "app": "demo",
  "strings": {"A": "A", "B": "B", "C %d": "C %d", "D": "D", "E": "E",
              "%d box": {"local": ["%d box", "%d boxes"],
                         "default": ["%d box", "%d boxes"]}}
})";
// Against the reference, A is translated, B and D have no local text, C loses its %d, the box
// message has a single local form, E is absent and X is unknown to the reference. No message falls
// under two counts, so a wrong list points at one rule.
const char kStatusGerman[] = R"({
  "tag": "de", "app": "demo",
  "strings": {
    "A": "Ah",
    "B": {"local": null, "default": "B"},
    "C %d": {"local": "Ce", "default": "C %d"},
    "D": {"local": null, "default": "D"},
    "%d box": {"local": ["%d Kiste"], "default": ["%d box", "%d boxes"]},
    "X": "Ix"
  }
})";

TEST_F(TranslatorPathTest, StatusListsTheMessagesBehindEachCount) {
  fs::create_directory(dir() / "lang");
  write("ref.json", kStatusReference);
  write("de.json", kStatusGerman);
  ASSERT_EQ(run({"build", "de.json", "-o", "lang/de.kivLang"}).exitCode, 0);

  const RunResult text =
      run({"status", "lang", "--against", "ref.json", "--messages"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  // Cuts off the table that comes before the list. The comparison then runs to the end of the
  // output, so it also fixes the order of the kinds and that nothing follows. If the list is
  // absent, substr throws on npos and the test fails.
  const std::string lines = text.out.substr(text.out.find("lang/de.kivLang"));
  EXPECT_EQ(lines,
            "lang/de.kivLang: missing \"E\"\n"
            "lang/de.kivLang: untranslated \"B\"\n"
            "lang/de.kivLang: untranslated \"D\"\n"
            "lang/de.kivLang: placeholders \"C %d\"\n"
            "lang/de.kivLang: plurals \"%d box\"\n"
            "lang/de.kivLang: extra \"X\"\n");
  // Without --messages the table alone, as before.
  const RunResult table = run({"status", "lang", "--against", "ref.json"});
  EXPECT_FALSE(contains(table.out, "lang/de.kivLang:")) << table.out;

  const RunResult json = run({"status", "lang", "--against", "ref.json",
                              "--messages", "--format", "json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const auto rows = nlohmann::json::parse(json.out);
  ASSERT_EQ(rows.size(), 1u);
  const nlohmann::json& de = rows[0];
  // A braced list of plain strings makes a JSON array, even with a single string, so these
  // comparisons check the order of the ids as well as their presence.
  EXPECT_EQ(de["missingIds"], nlohmann::json({"E"}));
  EXPECT_EQ(de["untranslatedIds"], nlohmann::json({"B", "D"}));
  EXPECT_EQ(de["placeholderIds"], nlohmann::json({"C %d"}));
  EXPECT_EQ(de["pluralIds"], nlohmann::json({"%d box"}));
  EXPECT_EQ(de["extraIds"], nlohmann::json({"X"}));
  // Each list holds as many ids as its count says.
  EXPECT_EQ(de["missing"], de["missingIds"].size());
  EXPECT_EQ(de["untranslated"], de["untranslatedIds"].size());
  EXPECT_EQ(de["placeholderFindings"], de["placeholderIds"].size());
  EXPECT_EQ(de["pluralFindings"], de["pluralIds"].size());
  EXPECT_EQ(de["extra"], de["extraIds"].size());
  const RunResult plain =
      run({"status", "lang", "--against", "ref.json", "--format", "json"});
  // The id lists appear only on request: without --messages a row must not even have the key,
  // which is stricter than an empty list.
  EXPECT_FALSE(nlohmann::json::parse(plain.out)[0].contains("missingIds"));
}

TEST_F(TranslatorPathTest, StatusPageDrillsDownAndEscapesControlCharacters) {
  fs::create_directory(dir() / "lang");
  write("ref.json", kStatusReference);
  write("de.json", kStatusGerman);
  // The name carries two hazards for a page at once, a control character and markup. The escape
  // \x01 ends before the t, which is no hexadecimal digit, so the literal needs no split.
  ASSERT_EQ(run({"build", "de.json", "-o", "lang/de.kivLang", "--native",
                 "Deu\x01tsch<b>"})
                .exitCode,
            0);
  // Calls runKivlang directly because run has a fixed environment and this test also needs
  // SOURCE_DATE_EPOCH. The value is 20447 whole days and 79200 seconds, hence the 22:00 UTC
  // expected below whatever the clock says.
  const RunResult html = runKivlang(
      {"status", "lang", "--against", "ref.json", "--format", "html"}, dir(),
      {"LC_ALL=C", "SOURCE_DATE_EPOCH=1766700000"});
  ASSERT_EQ(html.exitCode, 0) << html.err;
  write("status.html", html.out);
  // Needs python3 on the search path. The script reads the page from a file, and only an exit
  // status of 0 makes std::system return 0.
  const std::string command = "python3 " KIV_TOOLS_TEST_DIR
                              "/check_status_html.py " +
                              (dir() / "status.html").string() + " 1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(html.out.find('\x01'), std::string::npos) << "a raw U+0001";
  // U+0001 must appear as its visible picture, U+2401, which is 0x2400 plus the character's own
  // value and is written in UTF-8 as E2 90 81. The angle brackets must arrive as entities.
  EXPECT_TRUE(contains(html.out, "Deu\xE2\x90\x81tsch&lt;b&gt;")) << html.out;
  // The reference, the date, a legend, and the messages behind the counts
  // in the language's section, which its tag links to.
  EXPECT_TRUE(contains(html.out, "<code>ref.json</code>"));
  EXPECT_TRUE(contains(html.out, "2025-12-25 22:00 UTC"));
  EXPECT_TRUE(contains(html.out, "<h2>Legend</h2>"));
  EXPECT_TRUE(contains(html.out, "<a href=\"#lang-0\">de</a>"));
  // Runs from the start of the section to the end of the page, so the parts below cannot be
  // satisfied by the table above it. The directory holds one catalog, so its section has the index
  // 0.
  const std::string section =
      html.out.substr(html.out.find("<section id=\"lang-0\">"));
  for (const char* part :
       {"<summary>missing (1)</summary>\n<ul>\n<li><code>E</code></li>",
        "<summary>untranslated (2)</summary>\n<ul>\n<li><code>B</code></li>\n"
        "<li><code>D</code></li>",
        "<summary>placeholders (1)</summary>\n<ul>\n<li><code>C "
        "%d</code></li>",
        "<summary>plurals (1)</summary>"}) {
    EXPECT_TRUE(contains(section, part)) << part;
  }
}

TEST_F(TranslatorPathTest, StatusAndCheckAgreeOnPlaceholders) {
  struct Case {
    const char* name;
    const char* source;
    const char* translation;
    bool differ;
  };
  // The cases mark where a difference counts: order does not matter when positions are given, nor
  // do two conversions that take the same argument type. A changed {name} counts only in a text
  // without printf conversions.
  const std::vector<Case> cases = {
      {"a conversion lost", "%s of %d", "%s", true},
      {"the same conversions", "%s of %d", "%2$d von %1$s", false},
      {"conversions of one argument type", "%x bytes", "%X Bytes", false},
      {"a name in a printf format does not count", "Use %s or {name}",
       "Nimm %s oder {Name}", false},
      {"a name lost where there is no printf format", "Hello {name}", "Hallo",
       true},
      {"a strftime format is no printf format", "%H:%M", "%H.%M Uhr", false},
  };
  fs::create_directory(dir() / "lang");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A pair whose first element is a string becomes a member when nlohmann builds from nested
    // lists, so the double braces make an object with the source text as both id and value.
    const nlohmann::json ref = {{"tag", "en"},
                                {"strings", {{c.source, c.source}}}};
    const nlohmann::json de = {
        {"tag", "de"},
        {"strings",
         {{c.source, {{"local", c.translation}, {"default", c.source}}}}}};
    write("ref.json", ref.dump());
    write("de.json", de.dump());
    // The same output name is used in each round, so the directory always holds one catalog and
    // row 0 of the status is the one just built.
    ASSERT_EQ(run({"build", "de.json", "-o", "lang/de.kivLang"}).exitCode, 0);
    // check runs without --against and has only the catalog's own default text to compare with,
    // while status gets the reference. Both hold the same source text here, so the two commands
    // must come to the same verdict.
    const RunResult check = run({"check", "lang/de.kivLang"});
    const RunResult status = run({"status", "lang", "--against", "ref.json",
                                  "--messages", "--format", "json"});
    ASSERT_EQ(status.exitCode, 0) << status.err;
    const nlohmann::json row = nlohmann::json::parse(status.out)[0];
    EXPECT_EQ(contains(check.out, "the placeholders of"), c.differ)
        << check.out;
    EXPECT_EQ(row["placeholderFindings"], c.differ ? 1 : 0) << status.out;
    EXPECT_EQ(row["placeholderIds"],
              c.differ ? nlohmann::json({c.source}) : nlohmann::json::array());
  }
}

TEST_F(TranslatorPathTest, PseudoShowsEachMessagesIdOnRequest) {
  write("en.json", R"({"tag": "en", "strings": {"File": "File", "%d file": )"
                   R"({"local": null, "default": ["%d file", "%d files"]}}})");
  // Both styles are run because the id must come first in either: in the right-to-left form it
  // stands before the override that wraps the text.
  for (const bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "rtl" : "accented");
    std::vector<std::string> args = {"pseudo", "en.json", "-o", "p.kivLang",
                                     "--ids"};
    if (rtl) args.push_back("--rtl");
    const RunResult r = run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto content =
        nlohmann::json::parse(run({"dump", "p.kivLang"}).out)["strings"];
    const std::string file = content["File"];
    // rfind with position 0 can match only at the very start, so a result of 0 means the text
    // begins with the shown id.
    EXPECT_EQ(file.rfind("\u27E6File\u27E7 ", 0), 0u) << file;
    // The id stands before each plural form. Its percent sign appears as the fullwidth U+FF05,
    // because a real one would add a conversion to the form and make the check below report a
    // placeholder difference.
    for (const std::string form : content["%d file"]["local"]) {
      EXPECT_EQ(form.rfind("\u27E6\uFF05d file\u27E7 ", 0), 0u) << form;
    }
    // The file still passes check against its source.
    const RunResult check = run({"check", "p.kivLang", "--against", "en.json"});
    EXPECT_EQ(check.exitCode, 0) << check.out;
  }
  // Without --ids no id is shown.
  ASSERT_EQ(run({"pseudo", "en.json", "-o", "p.kivLang"}).exitCode, 0);
  EXPECT_FALSE(contains(run({"dump", "p.kivLang"}).out, "\u27E6"));
}

TEST_F(TranslatorPathTest, JsonWithAByteOrderMarkReadsFromStandardInput) {
  write("de.json",
        "\xEF\xBB\xBF{\"tag\": \"de\", \"strings\": {\"Open\": \"Offen\"}}");
  ASSERT_EQ(run({"build", "de.json", "-o", "file.kivLang"}).exitCode, 0);
  // With - as the source there is no file name to go by, and the input begins with the three bytes
  // EF BB BF. Comparing the whole outputs also shows that how the source arrived leaves no trace
  // in the language file.
  const RunResult piped = runKivlangWithInput(
      {"build", "-", "-o", "stdin.kivLang"}, dir(), dir() / "de.json");
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(readFileText(dir() / "stdin.kivLang"),
            readFileText(dir() / "file.kivLang"));
}

TEST_F(TranslatorPathTest, AFullDiskIsReportedWithItsReason) {
  // The device is not present on all systems. Where it is missing the test is skipped, because
  // nothing else here stands in for a full disk.
  if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full";
  write("de.po", kGermanPo);
  ASSERT_EQ(run({"build", "de.po", "-o", "de.kivLang"}).exitCode, 0);
  // pseudo writes through a link to the device, so that a tool that
  // replaced its target would replace the link, never the device.
  fs::create_symlink("/dev/full", dir() / "full");
  struct Case {
    std::vector<std::string> args;
    bool toStandardOutput;
  };
  // The cases cover the two ways out: a file the tool opens itself through -o, and standard output
  // that the shell has redirected. Short output may sit in a buffer and fail only when flushed, so
  // a tool that checks just its writes would miss the error.
  const std::vector<Case> cases = {
      {{"build", "de.po", "-o", "/dev/full"}, false},
      {{"pseudo", "de.po", "-o", "full"}, false},
      {{"dump", "de.kivLang"}, true},
      {{"dump", "de.kivLang", "--format", "po"}, true},
      {{"list", "."}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const RunResult r =
        c.toStandardOutput ? runIntoFullDevice(c.args) : run(c.args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_TRUE(contains(r.err, "No space left on device")) << r.err;
  }
  // A tool that swapped its target for a new file could, with enough rights, have turned the
  // device into an ordinary file. This confirms that none of the runs did.
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

}  // namespace
}  // namespace kiv::test
