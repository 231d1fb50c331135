// SPDX-License-Identifier: MIT
// End-to-end tests of each kivlang command: the built binary run on small
// fixtures, with its exit code, output and error line checked.
#include <gtest/gtest.h>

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

// Runs the built kivlang binary on sources written to a temporary directory and compares exit
// codes, output, error text and written files. The shared fixture first builds four language
// files, three in lang and one in one, which the tests then list, query, dump or try to overwrite.
// A table covers the cases that need a single run; other tests chain several runs, such as a dump
// whose text is built again. The runs of one test share its directory, so a case that changed a
// fixture file would affect the cases after it. The obsolete "Old" entry in this catalog must stay
// unknown to a lookup.
const std::string kGermanPo = poHeader({"Language: de", kUtf8}) +
                              kGermanMessages +
                              "\n#~ msgid \"Old\"\n#~ msgstr \"Alt\"\n";

// Translates only the menu entry and leaves "File" empty, so a build with --base has one id to
// keep and one to fill. The underscore in the language name is deliberate too: the built file must
// carry the tag de-ch.
const std::string kSwissPo =
    poHeader({"Language: de_CH", kUtf8}) +
    "msgctxt \"menu\"\nmsgid \"Close\"\nmsgstr \"Schliessen\"\n\n"
    "msgid \"File\"\nmsgstr \"\"\n";

// Carries its own tag, native name, app and comment, so SetUp builds it without any of those
// options. The two strings use both notations: a plain value, and an object with local and
// default.
const char kEnglishJson[] = R"({
  "tag": "en-us",
  "nativeLang": "English",
  "app": "notes",
  "comment": "reference",
  "strings": {"File": "File", "Save": {"local": "Save", "default": "Save"}}
})";

// Each test gets its own instance and so its own directory, with the sources, the manuals and the
// four built files made anew. Nothing carries over from one test to the next.
class KivlangCommandTest : public ::testing::Test {
 protected:
  // The order matters: the sources must exist before a build reads them, and the output
  // directories before a build writes there, since build fails when the target's directory is
  // absent. The ASSERT checks make a failed build fatal, and GoogleTest then skips the test body
  // instead of running it on half a fixture.
  void SetUp() override {
    writeFileText(dir() / "de.po", kGermanPo);
    writeFileText(dir() / "de_CH.po", kSwissPo);
    writeFileText(dir() / "en.json", kEnglishJson);
    fs::create_directories(dir() / "lang");
    fs::create_directories(dir() / "one");
    fs::create_directories(dir() / "manuals");
    // The tags in these names decide what find-file can return. There is a plain "de" but no
    // "de-ch", and a "fr-ca" but no "fr", so the cases must fall back in one direction and widen
    // in the other.
    for (const char* name :
         {"manual_de.txt", "manual_en-us.txt", "manual_fr-ca.txt"}) {
      writeFileText(dir() / "manuals" / name, name);
    }
    ASSERT_EQ(
        run({"build", "de.po", "-o", "lang/notes_de.kivLang", "--app", "notes",
             "--native", "Deutsch", "--comment", "built from PO"})
            .exitCode,
        0);
    // With de.po as base, "File" and "%d file" answer in German from the Swiss file although
    // de_CH.po translates neither. The tag still comes from de_CH.po, not from the base.
    ASSERT_EQ(run({"build", "de_CH.po", "-o", "lang/notes_de-ch.kivLang",
                   "--app", "notes", "--native", "Deutsch", "--native-sub",
                   "Schweiz", "--base", "de.po"})
                  .exitCode,
              0);
    ASSERT_EQ(
        run({"build", "en.json", "-o", "lang/notes_en-us.kivLang"}).exitCode,
        0);
    // The same build as the first one, but alone in its directory. A query for "de" here cannot be
    // won by the Swiss file, as it is in lang, and the index is 0.
    ASSERT_EQ(
        run({"build", "de.po", "-o", "one/notes_de.kivLang", "--app", "notes",
             "--native", "Deutsch", "--comment", "built from PO"})
            .exitCode,
        0);
  }

  // Also the working directory of each run, which is why the arguments and the expected messages
  // can use short relative paths.
  const fs::path& dir() const { return temp_.path(); }
  // The C locale is the default because find-file also tries the user's locale. With the machine's
  // own setting, a German desktop could find manual_de.txt where the table expects
  // manual_en-us.txt.
  RunResult run(const std::vector<std::string>& args,
                const std::vector<std::string>& env = {"LC_ALL=C", "LANG=C"}) {
    return runKivlang(args, dir(), env);
  }

  TempDir temp_;
};

// One run and what it must give. An empty err means that stderr is not compared with a text, but a
// case with exit code 2 must still print exactly one line that starts with the program's name.
struct Case {
  std::vector<std::string> args;
  int exitCode;
  std::string out;  // the whole of stdout, unless outContains
  bool outContains;
  std::string err;  // the whole of stderr
};

TEST_F(KivlangCommandTest, CommandTable) {
  // The literals are split after \x04 because a hex escape takes as many hex digits as follow, and
  // the C of "Close" is one: unsplit, it would be read as \x04C. On output the command writes that
  // byte as the four visible characters \x04, hence the doubled backslash in the expected text.
  const std::vector<Case> cases = {
      // get: best language, local strings, the gettext context key.
      {{"get", "one", "de", "File",
        "menu\x04"
        "Close"},
       0,
       "language 0: de\nFile\tDatei\nmenu\\x04Close\tSchließen\n",
       false,
       ""},
      {{"get", "lang", "de-ch",
        "menu\x04"
        "Close",
        "File", "%d file"},
       0,
       "language 0: de-ch\nmenu\\x04Close\tSchliessen\nFile\tDatei\n%d "
       "file\t%d Datei\n",
       false,
       ""},
      // A tag as a person types it: a locale name, or another case.
      {{"get", "lang", "de_CH.UTF-8", "File"},
       0,
       "language 0: de-ch\nFile\tDatei\n",
       false,
       ""},
      {{"get", "lang", "DE-CH", "File"},
       0,
       "language 0: de-ch\nFile\tDatei\n",
       false,
       ""},
      {{"get", "lang", "en_US", "Save"},
       0,
       "language 2: en-us\nSave\tSave\n",
       false,
       ""},
      // The library's choice among equal scores: the listing puts
      // notes_de-ch before notes_de, both score 1 for "de", and the first
      // one stands.
      {{"get", "lang", "de", "File"},
       0,
       "language 0: de-ch\nFile\tDatei\n",
       false,
       ""},
      {{"get", "lang", "en", "File", "Save"},
       0,
       "language 2: en-us\nFile\tFile\nSave\tSave\n",
       false,
       ""},
      // Fuzzy and untranslated messages have no local string.
      {{"get", "one", "de", "Quit", "Save", "Old"},
       1,
       "language 0: de\nQuit\t(missing)\nSave\t(missing)\nOld\t(missing)\n",
       false,
       ""},
      {{"get", "lang", "xx", "File"},
       1,
       "",
       false,
       "kivlang: lang: no language matches \"xx\"\n"},
      {{"get", "lang", "de", "File", "--app", "other"},
       1,
       "",
       false,
       "kivlang: lang: no language matches \"de\"\n"},
      {{"get", "lang"},
       2,
       "",
       false,
       "kivlang: get: TAG is required (see kivlang get --help)\n"},
      // list.
      {{"list", "one"},
       0,
       "#  TAG  LANGUAGE  COUNTRY  NATIVE   NATIVE COUNTRY  COMMENT\n"
       "0  de   German             Deutsch                  built from PO\n",
       false,
       ""},
      {{"list", "one", "--app", "other"},
       0,
       "#  TAG  LANGUAGE  COUNTRY  NATIVE  NATIVE COUNTRY  COMMENT\n",
       false,
       ""},
      {{"list", "one", "--prefix", "x"},
       0,
       "#  TAG  LANGUAGE  COUNTRY  NATIVE  NATIVE COUNTRY  COMMENT\n",
       false,
       ""},
      {{"list", "lang"},
       0,
       "#  TAG    LANGUAGE  COUNTRY                   NATIVE   NATIVE COUNTRY  "
       "COMMENT\n"
       "0  de-ch  German    Switzerland               Deutsch  Schweiz\n"
       "1  de     German                              Deutsch                  "
       "built from PO\n"
       "2  en-us  English   United States of America  English                  "
       "reference\n",
       false,
       ""},
      // find-file: current language first, then the user's locale (C: none),
      // the fallback, "en-us".
      {{"find-file", "manuals", "manual_", ".txt", "--lang", "de-ch"},
       0,
       "manuals/manual_de.txt\n",
       false,
       ""},
      {{"find-file", "manuals", "manual_", ".txt", "--lang", "FR_ca.UTF-8"},
       0,
       "manuals/manual_fr-ca.txt\n",
       false,
       ""},
      {{"find-file", "manuals", "manual_", ".txt", "--fallback", "DE"},
       0,
       "manuals/manual_de.txt\n",
       false,
       ""},
      {{"find-file", "manuals/", "manual_", ".TXT", "--lang", "fr"},
       0,
       "manuals/manual_fr-ca.txt\n",
       false,
       ""},
      {{"find-file", "manuals", "manual_", ".txt", "--lang", "ja"},
       0,
       "manuals/manual_en-us.txt\n",
       false,
       ""},
      {{"find-file", "manuals", "manual_", ".txt", "--fallback", "de"},
       0,
       "manuals/manual_de.txt\n",
       false,
       ""},
      {{"find-file", "manuals", "manual_", ".txt", "--catalog", "lang",
        "--lang", "de-at"},
       0,
       "manuals/manual_de.txt\n",
       false,
       ""},
      {{"find-file", "manuals", "manual_", ".pdf"},
       1,
       "",
       false,
       "kivlang: manuals: no file manual_TAG.pdf for any language tried\n"},
      {{"list", "nowhere"},
       2,
       "",
       false,
       "kivlang: nowhere: no such directory\n"},
      {{"get", "de.po", "de", "File"},
       2,
       "",
       false,
       "kivlang: de.po: no such directory\n"},
      {{"find-file", "nowhere", "manual_", ".txt"},
       2,
       "",
       false,
       "kivlang: nowhere: no such directory\n"},
      // build failures: one line, exit 2.
      {{"build", "notes.txt", "-o", "x.kivLang"},
       2,
       "",
       false,
       "kivlang: notes.txt: unknown kind of source (expected .po, .json, .xlf, "
       ".xliff or .ts)\n"},
      {{"build", "nope.po", "-o", "x.kivLang"},
       2,
       "",
       false,
       "kivlang: nope.po: cannot open the file\n"},
      {{"build", "nope.json", "-o", "x.kivLang"},
       2,
       "",
       false,
       "kivlang: nope.json: cannot open the file\n"},
      {{"build", "de.po", "-o", "no/such/dir/x.kivLang"},
       2,
       "",
       false,
       "kivlang: no/such/dir/x.kivLang: cannot write the language file\n"},
      {{"build", "de.po"},
       2,
       "",
       false,
       "kivlang: build: --output is required (see kivlang build --help)\n"},
      // dump failures.
      {{"dump", "nope.kivLang"},
       2,
       "",
       false,
       "kivlang: nope.kivLang: cannot open the file\n"},
      {{"dump", "de.po"},
       2,
       "",
       false,
       "kivlang: de.po: not a valid language file (kivlang check tells why)\n"},
      {{"dump", "one/notes_de.kivLang", "--format", "xml"}, 2, "", true, ""},
      {{"nonsense"}, 2, "", false, ""},
  };
  // The checks are EXPECT, not ASSERT, so one wrong case does not hide the ones after it. The
  // trace names the arguments, as the failure's line number is the same for all of them.
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    RunResult r = run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode);
    if (c.outContains) {
      EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.out, c.out);
    }
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    }
    // Exit code 1 is left out here: it also stands for a lookup that printed its answers with some
    // marked as missing, where the result is on stdout.
    if (c.exitCode == 2) {
      // Every failure is exactly one line.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      // Searching backwards from position 0 can match only at position 0, so this is a test for a
      // prefix.
      EXPECT_EQ(r.err.rfind("kivlang: ", 0), 0u) << r.err;
    }
  }
}

// The list of commands is written by hand, so a new command is covered only once its name is added
// here. The example must follow its heading directly and begin with the command itself.
TEST_F(KivlangCommandTest, EveryCommandHasHelpWithAnExample) {
  for (const char* command :
       {"build", "dump", "list", "get", "find-file", "check"}) {
    SCOPED_TRACE(command);
    RunResult r = run({command, "--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("Example:\n  kivlang " + std::string(command)),
              std::string::npos)
        << r.out;
  }
}

TEST_F(KivlangCommandTest, ListAsJsonMatchesTheCatalog) {
  RunResult r = run({"list", "one", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  nlohmann::json list = nlohmann::json::parse(r.out);
  // Fatal, because the checks below index the first element.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["index"], 0);
  EXPECT_EQ(list[0]["tag"], "de");
  // No option of the build gives "German"; only the native name was passed in.
  EXPECT_EQ(list[0]["englishLang"], "German");
  EXPECT_EQ(list[0]["englishSubLang"], "");
  EXPECT_EQ(list[0]["nativeLang"], "Deutsch");
  EXPECT_EQ(list[0]["nativeSubLang"], "");
  EXPECT_EQ(list[0]["comment"], "built from PO");
}

// Covers the three ways a tag is settled: taken from the source, given by --tag, or absent from
// both, which makes the build fail.
TEST_F(KivlangCommandTest, TagComesFromThePoHeaderOrTheOption) {
  RunResult r = run({"list", "lang", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> tags;
  for (const auto& e : nlohmann::json::parse(r.out)) tags.push_back(e["tag"]);
  // Sorted because this test is about which tags exist; the order of the listing is checked in the
  // command table.
  std::sort(tags.begin(), tags.end());
  EXPECT_EQ(tags, (std::vector<std::string>{"de", "de-ch", "en-us"}));

  fs::create_directories(dir() / "other");
  // The option wins over the header's "Language: de", and its spelling is kept: the lookup below
  // prints de-AT, not de-at.
  ASSERT_EQ(
      run({"build", "de.po", "-o", "other/notes_x.kivLang", "--tag", "de-AT"})
          .exitCode,
      0);
  r = run({"get", "other", "de-AT", "File"});
  EXPECT_EQ(r.out, "language 0: de-AT\nFile\tDatei\n");

  // A catalog without a header entry has no Language field, and no --tag is given. The build must
  // then stop before it makes the output file.
  writeFileText(dir() / "nolang.po", "msgid \"a\"\nmsgstr \"b\"\n");
  r = run({"build", "nolang.po", "-o", "nolang.kivLang"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("no language tag"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir() / "nolang.kivLang"));
}

// Each bad source is built onto a valid, existing language file, whose bytes are taken first and
// compared after each run. A build that opened its target before it had read the whole source
// would show up here.
TEST_F(KivlangCommandTest, BadSourcesAreRejectedAndLeaveTheTargetAlone) {
  const Bytes before = readFileBytes(dir() / "one" / "notes_de.kivLang");
  // The last field is only the start of the expected error line, so an entry can stop before
  // wording that comes from the JSON parser.
  struct Bad {
    std::string name;
    std::string text;
    std::string errPart;
  };
  const std::vector<Bad> bad = {
      {"broken.po", "msgid \"a\"\nmsgstr \"b\n",
       "kivlang: broken.po:3: end-of-line within string\n"},
      {"dup.po", "msgid \"a\"\nmsgstr \"b\"\nmsgid \"a\"\nmsgstr \"c\"\n",
       "kivlang: dup.po:3: duplicate message definition\n"},
      {"charset.po",
       "msgid \"\"\nmsgstr \"Language: de\\nContent-Type: text/plain; "
       "charset=NO-SUCH-SET\\n\"\n",
       "kivlang: charset.po: the charset NO-SUCH-SET is not one that iconv "
       "converts"},
      {"bad.json", "{\"tag\": ", "kivlang: bad.json: not valid JSON: "},
      {"key.json", "{\"tga\": \"de\"}",
       "kivlang: key.json: top level: unknown key \"tga\""},
      {"type.json", "{\"tag\": 5}",
       "kivlang: type.json: tag: expected a string or null"},
      {"both.json", "{\"strings\": {}, \"tables\": []}",
       "kivlang: both.json: give either"},
      {"value.json", "{\"strings\": {\"a\": {\"value\": -1}}}",
       "kivlang: value.json: strings.a.value: expected an integer"},
      {"dupkey.json", "{\"strings\": {\"a\": \"x\", \"b\": {}, \"a\": \"y\"}}",
       "kivlang: dupkey.json: the key \"a\" is given twice in one object"},
      {"utf.json", "{\"tag\": \"\xff\"}", "kivlang: utf.json: not valid JSON"},
      // Numbers the parser cannot hold are errors of the source, not aborts.
      {"overflow.json", "{\"tag\":1e400}",
       "kivlang: overflow.json: not valid JSON: number overflow parsing "
       "'1e400'"},
      {"value-overflow.json", "{\"strings\": {\"a\": {\"value\": -1e400}}}",
       "kivlang: value-overflow.json: not valid JSON: number overflow"},
      {"lone-end.json", "{\"tag\": \"\\ud800",
       "kivlang: lone-end.json: not valid JSON"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    writeFileText(dir() / b.name, b.text);
    RunResult r = run({"build", b.name, "-o", "one/notes_de.kivLang"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.rfind(b.errPart, 0), 0u) << r.err;
    // The parser's own message may not add line breaks: a failure stays one line whatever the
    // source holds.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(readFileBytes(dir() / "one" / "notes_de.kivLang"), before);
  }
  // Nothing but the target is left in the directory.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir() / "one")) {
    names.push_back(e.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"notes_de.kivLang"});
}

// The kind of a source is told by the end of its name in any case, the same
// for every command that reads sources.
TEST_F(KivlangCommandTest, SourceKindsIgnoreTheCaseOfTheName) {
  // Copies, so both names hold the same bytes and any difference in the results comes from the
  // name alone. This needs a file system that tells case apart; elsewhere the two names are one
  // file and copy_file throws.
  fs::copy_file(dir() / "de.po", dir() / "DE.PO");
  fs::copy_file(dir() / "en.json", dir() / "EN.Json");
  struct Pair {
    std::string lower, upper;
  };
  for (const Pair& p : {Pair{"de.po", "DE.PO"}, Pair{"en.json", "EN.Json"}}) {
    SCOPED_TRACE(p.upper);
    ASSERT_EQ(run({"build", p.lower, "-o", "lower.kivLang"}).exitCode, 0);
    RunResult built = run({"build", p.upper, "-o", "upper.kivLang"});
    EXPECT_EQ(built.exitCode, 0) << built.err;
    EXPECT_EQ(readFileBytes(dir() / "upper.kivLang"),
              readFileBytes(dir() / "lower.kivLang"));
    // Writes over the outputs of the build step, so each comparison has to stand directly after
    // its own pair of runs.
    ASSERT_EQ(run({"pseudo", p.lower, "-o", "lower.kivLang"}).exitCode, 0);
    EXPECT_EQ(run({"pseudo", p.upper, "-o", "upper.kivLang"}).exitCode, 0);
    EXPECT_EQ(readFileBytes(dir() / "upper.kivLang"),
              readFileBytes(dir() / "lower.kivLang"));
  }
  // check reads DE.PO as the PO catalog it is, not as a language file.
  RunResult lower = run({"check", "de.po"});
  RunResult upper = run({"check", "DE.PO"});
  // Compared with the other run rather than with a fixed code, since the test asks only that both
  // names are treated alike.
  EXPECT_EQ(upper.exitCode, lower.exitCode);
  std::string expected = lower.out;
  // The file name is the one permitted difference between the two outputs. Both spellings have
  // five characters, so stepping on by 5 lands just behind the replaced name.
  for (std::size_t at = 0;
       (at = expected.find("de.po", at)) != std::string::npos; at += 5) {
    expected.replace(at, 5, "DE.PO");
  }
  EXPECT_EQ(upper.out, expected);
}

TEST_F(KivlangCommandTest, BaseFillsMissingAndUntranslatedIdsOnly) {
  // de_CH.po translates "menu|Close" itself and leaves "File" empty; the
  // base de.po fills "File" and adds "%d file"; the base's fuzzy "Quit"
  // stays without a local string.
  RunResult r = run({"dump", "lang/notes_de-ch.kivLang"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The ordered type keeps the keys as the dump wrote them. Plain nlohmann::json sorts its keys,
  // and the order check at the end would then test nothing about the file.
  auto doc = nlohmann::ordered_json::parse(r.out);
  EXPECT_EQ(doc["tag"], "de-ch");
  EXPECT_EQ(doc["nativeSubLang"], "Schweiz");
  const auto& s = doc["strings"];
  EXPECT_EQ(s["menu\x04"
              "Close"]["local"],
            "Schliessen");
  EXPECT_EQ(s["File"]["local"], "Datei");
  EXPECT_EQ(s["File"]["default"], "File");
  // Both forms of the base's plural message come along.
  EXPECT_EQ(s["%d file"]["local"],
            nlohmann::ordered_json::array({"%d Datei", "%d Dateien"}));
  EXPECT_TRUE(s["Quit"]["local"].is_null());
  // The Swiss source's ids come first in their own order, then the base's ids that it lacks.
  // "File" keeps its place from the Swiss file although its text came from the base.
  std::vector<std::string> order;
  for (const auto& item : s.items()) order.push_back(item.key());
  // The header record (the empty id) comes first, as in the source.
  EXPECT_EQ(order,
            (std::vector<std::string>{"",
                                      "menu\x04"
                                      "Close",
                                      "File", "Quit", "Save", "%d file"}));
}

// Checks the PO text in samples and then as a round trip: building the dump again must give the
// same bytes as the file that was dumped.
TEST_F(KivlangCommandTest, DumpAsPoGivesBackTheTranslations) {
  RunResult r = run({"dump", "one/notes_de.kivLang", "--format", "po"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\"Language: de\\n\""), std::string::npos) << r.out;
  EXPECT_NE(
      r.out.find("msgctxt \"menu\"\nmsgid \"Close\"\nmsgstr \"Schließen\"\n"),
      std::string::npos)
      << r.out;
  // "Quit" was fuzzy in the source, but the built file holds no local string for it, so it comes
  // back as an untranslated message.
  EXPECT_NE(r.out.find("msgid \"Quit\"\nmsgstr \"\"\n"), std::string::npos);
  writeFileText(dir() / "again.po", r.out);
  // The options repeat those that SetUp used for one/notes_de.kivLang; another app, native name or
  // comment would change the bytes. The tag needs no option because the dump writes the Language
  // field.
  ASSERT_EQ(run({"build", "again.po", "-o", "again.kivLang", "--app", "notes",
                 "--native", "Deutsch", "--comment", "built from PO"})
                .exitCode,
            0);
  EXPECT_EQ(readFileBytes(dir() / "again.kivLang"),
            readFileBytes(dir() / "one" / "notes_de.kivLang"));
}

}  // namespace
}  // namespace kiv::test
