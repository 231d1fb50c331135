// SPDX-License-Identifier: MIT
// kivlang pseudo and kivlang status, end to end: the built binary on small
// sources whose results are known.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/fixture_builder.h"
#include "support/temp_dir.h"
#include "tools/kivlang_runner.h"
#include "tools/po_fixtures.h"

namespace kiv::test {
namespace {

namespace fs = std::filesystem;

// Runs pseudo and status on small sources and checks their results against values worked out by
// hand. The pseudo tests build a made-up translation from a source, read it back through dump, get
// and check, and compare text, tags and plural forms. The status tests put language files in one
// directory and compare the counts with a reference, as JSON, as a text table and as HTML. The two
// JSON status tests differ in their input: one uses files made by build, the other containers
// assembled chunk by chunk. The messages of this catalog are all untranslated and mix
// placeholders, markup, an entity, a context and a plural.
const std::string kEnglishPo =
    poHeader({"Language: en", kUtf8}) +
    "msgid \"File\"\nmsgstr \"\"\n\n"
    "msgctxt \"menu\"\nmsgid \"Close\"\nmsgstr \"\"\n\n"
    "#, c-format\nmsgid \"%s of %d\"\nmsgstr \"\"\n\n"
    "msgid \"<b>Bold</b> &amp; {name}\"\nmsgstr \"\"\n\n"
    "#, c-format\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\n"
    "msgstr[0] \"\"\nmsgstr[1] \"\"\n";

// The reference: five ids. German: two translated (one with a lost
// placeholder), one untranslated, one reference id missing, one extra.
const char kReference[] = R"({
  "tag": "en", "app": "demo",
  "strings": {"A": "A", "B": "B", "C %d": "C %d", "D": "D", "E": "E"}
})";
const char kGerman[] = R"({
  "tag": "de", "app": "demo", "nativeLang": "Deutsch",
  "strings": {
    "A": "Ah",
    "B": {"local": null, "default": "B"},
    "C %d": {"local": "Ce", "default": "C %d"},
    "D": {"local": null, "default": "D"},
    "X": "Ix"
  }
})";
// Has the same texts as the reference, yet counts as fully translated: a local string that equals
// the default is still a translation.
const char kFrench[] = R"({
  "tag": "fr", "app": "demo",
  "strings": {"A": "A", "B": "B", "C %d": "C %d", "D": "D", "E": "E"}
})";
// Plural messages: Russian's three forms, one message short of a form;
// Japanese's one form, which is complete.
const char kRussian[] = R"({
  "tag": "ru", "app": "demo",
  "pluralForms": "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
  "strings": {
    "A": "A", "B": "B", "C %d": "C %d", "D": "D", "E": "E",
    "%d item": {"local": ["%d a", "%d b", "%d c"], "default": ["%d item", "%d items"]},
    "%d box": {"local": ["%d a", "%d b"], "default": ["%d box", "%d boxes"]}
  }
})";
const char kJapanese[] = R"({
  "tag": "ja", "app": "demo",
  "pluralForms": "nplurals=1; plural=0;",
  "strings": {
    "A": "A", "B": "B", "C %d": "C %d", "D": "D", "E": "E",
    "%d item": {"local": ["%d 個"], "default": ["%d item", "%d items"]}
  }
})";
// Differs in its app as well as its tag, so it shows whether status filters by application.
const char kOtherApp[] =
    R"({"tag": "it", "app": "other", "strings": {"A": "A"}})";

// Starts with an empty directory; each test writes the sources it needs and creates the
// subdirectories it builds into.
class PseudoStatusTest : public ::testing::Test {
 protected:
  const fs::path& dir() const { return temp_.path(); }
  // The fixed C locale keeps the results independent of the machine's language settings.
  RunResult run(const std::vector<std::string>& args) {
    return runKivlang(args, dir(), {"LC_ALL=C", "LANG=C"});
  }
  TempDir temp_;
};

// Two runs on one source must give identical bytes, so a pseudo file can be compared or rebuilt
// without spurious differences. Then the texts themselves are checked, first accented, then right
// to left.
TEST_F(PseudoStatusTest, PseudoFileKeepsIdsAndPlaceholdersAndIsDeterministic) {
  writeFileText(dir() / "en.po", kEnglishPo);
  ASSERT_EQ(run({"pseudo", "en.po", "-o", "a.kivLang"}).exitCode, 0);
  ASSERT_EQ(run({"pseudo", "en.po", "-o", "b.kivLang"}).exitCode, 0);
  EXPECT_EQ(readFileBytes(dir() / "a.kivLang"),
            readFileBytes(dir() / "b.kivLang"));

  RunResult dump = run({"dump", "a.kivLang"});
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  const nlohmann::json j = nlohmann::json::parse(dump.out);
  EXPECT_EQ(j["tag"], "en-xa");
  const auto& s = j["strings"];
  // Letters get accented look-alikes, and the tildes lengthen the text, more for longer ones: one
  // for "C %d", two for "File", three for "%d files". The brackets mark both ends, so a cut-off
  // string is visible.
  EXPECT_EQ(s["File"]["local"], "[!! Ƒíĺé ~~ !!]");
  EXPECT_EQ(s["File"]["default"], "File");
  EXPECT_EQ(s["menu\u0004Close"]["local"], "[!! Çĺöšé ~~ !!]");
  // Placeholders come through unchanged while the word between them is accented; the next check
  // asks the same of tags, an entity and a name in braces.
  EXPECT_EQ(s["%s of %d"]["local"], "[!! %s öƒ %d ~~ !!]");
  EXPECT_EQ(s["<b>Bold</b> &amp; {name}"]["local"],
            "[!! <b>Ɓöĺð</b> &amp; {name} ~~~ !!]");

  // A plural message gets every form of the pseudo-language's rule:
  // English's two here, the form for 1 made from msgid.
  EXPECT_EQ(j["pluralForms"], "nplurals=2; plural=(n != 1);");
  EXPECT_EQ(
      s["%d file"]["local"],
      nlohmann::json::array({"[!! %d ƒíĺé ~~ !!]", "[!! %d ƒíĺéš ~~~ !!]"}));

  RunResult rtl = run({"pseudo", "en.po", "-o", "r.kivLang", "--rtl"});
  ASSERT_EQ(rtl.exitCode, 0) << rtl.err;
  const nlohmann::json r =
      nlohmann::json::parse(run({"dump", "r.kivLang"}).out);
  EXPECT_EQ(r["tag"], "ar-xb");
  // The letters stay as they are. U+202E forces right-to-left display and U+202C ends it, with a
  // right-to-left mark, U+200F, on each side.
  EXPECT_EQ(r["strings"]["File"]["local"], "\u200F\u202EFile\u202C\u200F");
  // Arabic's six forms; its rule gives form 1 for n = 1.
  const std::string one = "\u200F\u202E%d file\u202C\u200F";
  const std::string many = "\u200F\u202E%d files\u202C\u200F";
  // The position in the array is the form number, so the text made from msgid stands at index 1,
  // unlike in the English file, where it is at index 0.
  EXPECT_EQ(r["strings"]["%d file"]["local"],
            nlohmann::json::array({many, one, many, many, many, many}));
  // Only the count 1 may give the singular text. 11 and 102 end in digits that a simpler rule
  // could mistake for 1 or 2. The forms made from msgid_plural are identical, so this cannot tell
  // which of them was chosen.
  for (const auto& [count, form] :
       std::vector<std::pair<std::string, std::string>>{
           {"0", many}, {"1", one}, {"2", many}, {"11", many}, {"102", many}}) {
    // The get command takes a directory, so the file gets one of its own. Both steps run on each
    // pass: creating an existing directory does no harm, but the copy would fail from the second
    // pass on without overwrite_existing.
    fs::create_directories(dir() / "rtl");
    fs::copy_file(dir() / "r.kivLang", dir() / "rtl" / "r.kivLang",
                  fs::copy_options::overwrite_existing);
    RunResult get = run({"get", "rtl", "ar-xb", "--count", count, "%d file"});
    EXPECT_EQ(get.out, "language 0: ar-xb\n%d file\t" + form + "\n") << count;
  }

  // The source's placeholders are all there, so a check against it passes.
  ASSERT_EQ(run({"build", "en.po", "-o", "en.kivLang"}).exitCode, 0);
  for (const char* file : {"a.kivLang", "r.kivLang"}) {
    RunResult check = run({"check", file, "--against", "en.kivLang"});
    EXPECT_EQ(check.exitCode, 0) << file << "\n" << check.out << check.err;
  }
}

TEST_F(PseudoStatusTest, PseudoTakesEveryKindOfSourceAndNamesItsErrors) {
  writeFileText(dir() / "en.po", kEnglishPo);
  writeFileText(dir() / "ref.json", kReference);
  // Must come before the cases, one of which takes this built file as its source.
  ASSERT_EQ(run({"build", "ref.json", "-o", "ref.kivLang"}).exitCode, 0);
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  };
  // An empty err leaves the wording open, but a failing case must still print something. The
  // accepted kinds listed for notes.txt include .kivLang, which build does not name in its own
  // message.
  const std::vector<Case> cases = {
      {{"pseudo", "ref.json", "-o", "1.kivLang", "--tag", "qps-ploc"}, 0, ""},
      {{"pseudo", "ref.kivLang", "-o", "2.kivLang"}, 0, ""},
      {{"pseudo", "notes.txt", "-o", "3.kivLang"},
       2,
       "kivlang: notes.txt: unknown kind of source (expected .po, .json, "
       ".xlf, .xliff, .ts or .kivLang)\n"},
      {{"pseudo", "absent.po", "-o", "4.kivLang"}, 2, ""},
      {{"pseudo", "ref.json"},
       2,
       "kivlang: pseudo: --output is required (see kivlang pseudo --help)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    RunResult r = run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    }
    if (c.exitCode != 0) {
      EXPECT_FALSE(r.err.empty());
    }
  }
  // Looks at the output of the case that read ref.kivLang: the app is carried over from the
  // source, while the tag "en" gives way to the pseudo-language's own.
  const nlohmann::json j =
      nlohmann::json::parse(run({"dump", "2.kivLang"}).out);
  EXPECT_EQ(j["tag"], "en-xa");
  EXPECT_EQ(j["app"], "demo");
  // Default and id alike: the dump's short form, the local string alone.
  EXPECT_EQ(j["strings"]["C %d"], "[!! Ç %d ~ !!]");
}

// An id held twice, in the file or in the reference, counts once, with the
// record the library answers for it: the later one.
TEST_F(PseudoStatusTest,
       StatusCountsTheRecordTheLibraryAnswersForAnIdHeldTwice) {
  // Assembles the container directly, since build refuses JSON and PO sources that hold an id
  // twice. The chunks are a language part with tag and native name, and a string table that keeps
  // the records in the given order.
  auto file = [](const std::u16string& tag,
                 const std::vector<StringRecord>& records) {
    return containerFile(
        {chunk("lang", concat({countedString(tag), countedString(u"N"),
                               absentString()})),
         nested("STMP", {chunk("data", stringTable(records))})});
  };
  // The reference's later "a" has no placeholder; the earlier one has.
  temp_.writeFile(
      "ref.kivLang",
      file(u"en", {{0, u"a", u"%d apples", u"%d apples", std::nullopt},
                   {0, u"a", u"apples", u"apples", std::nullopt},
                   {0, u"b", u"pears", u"pears", std::nullopt}}));
  // The file's earlier "a" is untranslated, its later one translated.
  fs::create_directories(dir() / "lang");
  temp_.writeFile(
      "lang/demo_de.kivLang",
      file(u"de", {{0, u"a", std::nullopt, u"apples", std::nullopt},
                   {0, u"a", u"\u00c4pfel", u"apples", std::nullopt},
                   {0, u"b", u"Birnen", u"pears", std::nullopt}}));
  // First pins what the library answers for "a"; the counts below must rest on that same record.
  RunResult get = run({"get", "lang", "de", "a"});
  EXPECT_EQ(get.out, "language 0: de\na\t\u00c4pfel\n") << get.err;
  RunResult r =
      run({"status", "lang", "--against", "ref.kivLang", "--format", "json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json rows = nlohmann::json::parse(r.out);
  ASSERT_EQ(rows.size(), 1u);
  // Three records but two ids. Had the earlier "a" been counted, translated would be 1 and
  // untranslated 1.
  EXPECT_EQ(rows[0]["messages"], 2);
  EXPECT_EQ(rows[0]["translated"], 2);
  EXPECT_EQ(rows[0]["untranslated"], 0);
  EXPECT_EQ(rows[0]["referenceTotal"], 2);
  EXPECT_EQ(rows[0]["referenceTranslated"], 2);
  EXPECT_EQ(rows[0]["missing"], 0);
  EXPECT_EQ(rows[0]["extra"], 0);
  // The reference's earlier "a" contains %d and the German text does not, so using that record
  // would give one finding.
  EXPECT_EQ(rows[0]["placeholderFindings"], 0);
}

// Builds five languages and checks the same counts in three output formats, then the error cases.
// The rows are read by position, so the test also relies on the order de, fr, ja, ru.
TEST_F(PseudoStatusTest, StatusCountsEachLanguageAgainstTheReference) {
  writeFileText(dir() / "ref.json", kReference);
  writeFileText(dir() / "de.json", kGerman);
  writeFileText(dir() / "fr.json", kFrench);
  writeFileText(dir() / "it.json", kOtherApp);
  writeFileText(dir() / "ru.json", kRussian);
  writeFileText(dir() / "ja.json", kJapanese);
  fs::create_directories(dir() / "lang");
  // The Italian file is named demo_it like the others, although its app is "other". It can only be
  // left out by what the file says, not by its name.
  for (const char* tag : {"de", "fr", "it", "ja", "ru"}) {
    ASSERT_EQ(run({"build", std::string(tag) + ".json", "-o",
                   "lang/demo_" + std::string(tag) + ".kivLang"})
                  .exitCode,
              0);
  }
  RunResult r = run({"status", "lang", "--against", "ref.json", "--app", "demo",
                     "--format", "json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json rows = nlohmann::json::parse(r.out);
  ASSERT_EQ(rows.size(), 4u);  // "it" belongs to another application.
  EXPECT_EQ(rows[0]["tag"], "de");
  EXPECT_EQ(rows[0]["nativeName"], "Deutsch");
  // The German numbers: A, B, "C %d", D and X make 5 messages. A, "C %d" and X have a local
  // string, B and D have none. E is missing, X is extra, and "Ce" has lost its %d.
  EXPECT_EQ(rows[0]["messages"], 5);
  EXPECT_EQ(rows[0]["translated"], 3);
  EXPECT_EQ(rows[0]["untranslated"], 2);
  EXPECT_EQ(rows[0]["missing"], 1);
  EXPECT_EQ(rows[0]["extra"], 1);
  EXPECT_EQ(rows[0]["placeholderFindings"], 1);
  EXPECT_EQ(rows[0]["pluralFindings"], 0);
  // Only reference ids count here, so X drops out and A and "C %d" remain: 2 of 5, which gives the
  // share 0.4 rather than 3/5.
  EXPECT_EQ(rows[0]["referenceTranslated"], 2);
  EXPECT_EQ(rows[0]["referenceTotal"], 5);
  EXPECT_DOUBLE_EQ(rows[0]["shareTranslated"].get<double>(), 0.4);
  EXPECT_EQ(rows[1]["tag"], "fr");
  EXPECT_EQ(rows[1]["translated"], 5);
  EXPECT_EQ(rows[1]["missing"], 0);
  EXPECT_DOUBLE_EQ(rows[1]["shareTranslated"].get<double>(), 1.0);
  EXPECT_EQ(rows[2]["tag"], "ja");
  // One form is complete under nplurals=1, though the default has two; the number needed comes
  // from the language's own rule.
  EXPECT_EQ(rows[2]["pluralFindings"], 0);
  EXPECT_EQ(rows[2]["placeholderFindings"], 0);
  EXPECT_EQ(rows[2]["extra"], 1);
  EXPECT_EQ(rows[3]["tag"], "ru");
  EXPECT_EQ(rows[3]["messages"], 7);
  // "%d item" has the three forms that nplurals=3 asks for, and "%d box" has two, so one message
  // is reported.
  EXPECT_EQ(rows[3]["pluralFindings"], 1);
  EXPECT_EQ(rows[3]["placeholderFindings"], 0);

  // Leaves German and French as the rows of the text table, which is compared character by
  // character, column widths included.
  fs::remove(dir() / "lang" / "demo_ja.kivLang");
  fs::remove(dir() / "lang" / "demo_ru.kivLang");
  RunResult text =
      run({"status", "lang", "--against", "ref.json", "--app", "demo"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  // The last column is the share of the reference, so German shows 40.0% next to 3 translated
  // messages.
  EXPECT_EQ(text.out,
            "TAG  LANGUAGE  NATIVE   MESSAGES  TRANSLATED  UNTRANSLATED  "
            "MISSING  EXTRA  PLACEHOLDERS  PLURALS  DONE\n"
            "de   German    Deutsch  5         3           2             "
            "1        1      1             0        40.0%\n"
            "fr   French             5         5           0             "
            "0        0      0             0        100.0%\n");

  // The page parses as HTML and holds one table row per language.
  RunResult html =
      run({"status", "lang", "--against", "ref.json", "--format", "html"});
  ASSERT_EQ(html.exitCode, 0) << html.err;
  writeFileText(dir() / "status.html", html.out);
  // The final argument is the expected number of rows. It is 3 because the run above has no --app,
  // so the Italian file is listed along with de and fr. The check needs python3 on the path.
  const std::string command = "python3 " KIV_TOOLS_TEST_DIR
                              "/check_status_html.py " +
                              (dir() / "status.html").string() + " 3";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(html.out.find("http"), std::string::npos) << "no external asset";

  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  // A missing --against, an unreadable reference, an absent directory and an unknown format must
  // each end with code 2 and a message.
  const std::vector<Case> errors = {
      {{"status", "lang"}, 2},
      {{"status", "lang", "--against", "absent.json"}, 2},
      {{"status", "nodir", "--against", "ref.json"}, 2},
      {{"status", "lang", "--against", "ref.json", "--format", "xml"}, 2},
  };
  for (const Case& c : errors) {
    RunResult e = run(c.args);
    EXPECT_EQ(e.exitCode, c.exitCode) << e.out;
    EXPECT_FALSE(e.err.empty());
  }
}

}  // namespace
}  // namespace kiv::test
