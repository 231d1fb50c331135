// SPDX-License-Identifier: MIT
// XLIFF 1.2, XLIFF 2.0 and TS through the kivlang binary: a language file
// dumped in each format and built again is the same file, byte for byte;
// the commands that take a source take these; hostile XML gets its error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tools/kivlang_runner.h"

namespace kiv::test {
namespace {

// Runs the kivlang binary in a temporary directory per test and judges it by exit code, output
// text and the bytes of the files it writes. Sources are built into a kivLang file, dumped as
// XLIFF or TS, and the dump is fed back in, so each later step depends on the file an earlier one
// left. The PO and JSON texts here are shared input, and the message counts expected further down
// come from the Polish one. The last tests cover a reference for the source side, a character that
// not every format can hold, and XML that must be refused.
const char kPolishPo[] =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Project-Id-Version: demo 1\\n\"\n"
    "\"Language: pl\\n\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && "
    "(n%100<10 || n%100>=20) ? 1 : 2);\\n\"\n"
    "\n"
    "msgid \"Hello\"\nmsgstr \"Cześć\"\n\n"
    "msgctxt \"menu\"\nmsgid \"Open\"\nmsgstr \"Otwórz\"\n\n"
    "msgctxt \"Main|tool\"\nmsgid \"Open\"\nmsgstr \"Otwórz plik\"\n\n"
    "#, fuzzy\nmsgid \"Fuzzy\"\nmsgstr \"Rozmyty\"\n\n"
    "msgid \"Untranslated\"\nmsgstr \"\"\n\n"
    "msgid \"%d file\"\nmsgid_plural \"%d files\"\n"
    "msgstr[0] \"%d plik\"\nmsgstr[1] \"%d pliki\"\nmsgstr[2] \"%d plików\"\n\n"
    "msgctxt \"ctx\"\nmsgid \"%d day\"\nmsgid_plural \"%d days\"\n"
    "msgstr[0] \"\"\nmsgstr[1] \"\"\nmsgstr[2] \"\"\n\n"
    "msgid \" <b>&amp;</b> \\\"q\\\"\\r\\n\\ttab \"\n"
    "msgstr \" <i>&</i>\\r\\n \"\n";

// One plural form against the two source forms, msgid and msgid_plural, so a dump must keep both
// source texts while holding a single translation.
const char kJapanesePo[] =
    "msgid \"\"\nmsgstr \"\"\n\"Language: ja\\n\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Plural-Forms: nplurals=1; plural=0;\\n\"\n\n"
    "msgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"%d ファイル\"\n";

// Keys that are not the text, as a JSON source gives them. Its native name
// is the one a build from XLIFF or TS, which hold none, fills in for "de".
const char kKeyedJson[] =
    "{\"tag\": \"de\", \"nativeLang\": \"Deutsch\", \"strings\": {"
    "\"app.title\": {\"local\": \"Meine App\", \"default\": \"My app\"},"
    "\"app.quit\": {\"local\": null, \"default\": \"Quit\"},"
    "\"menu\\u0004app.open\": {\"local\": \"Öffnen\", \"default\": \"Open\"}}}";

// Values for --format, and also the input to extensionOf.
const char* const kFormats[] = {"xliff", "xliff2", "ts"};

// Both XLIFF versions get .xlf, so the extension alone cannot tell a build which of the two it is
// reading.
std::string extensionOf(const std::string& format) {
  return format == "ts" ? ".ts" : ".xlf";
}

TEST(KivlangBilingualRoundTrip, DumpAndBuildAgainGiveTheSameFile) {
  TempDir temp("kiv_bilingual");
  temp.writeFile("pl.po", std::string(kPolishPo));
  temp.writeFile("ja.po", std::string(kJapanesePo));
  temp.writeFile("keyed.json", std::string(kKeyedJson));
  for (const char* source : {"pl.po", "ja.po", "keyed.json"}) {
    // The output name is reused for each source, replacing the previous one's file.
    RunResult built = runKivlang(
        {"build", "-q", source, "-o", "original.kivLang"}, temp.path());
    // Fatal on purpose: going on after a failed build could compare against the file left by the
    // previous source.
    ASSERT_EQ(built.exitCode, 0) << built.err;
    // The copy into std::string lets the name be joined with + and passed to extensionOf.
    for (const std::string format : kFormats) {
      SCOPED_TRACE(std::string(source) + " as " + format);
      const std::string dumped = "dump" + extensionOf(format);
      RunResult dump = runKivlang(
          {"dump", "original.kivLang", "--format", format}, temp.path());
      ASSERT_EQ(dump.exitCode, 0) << dump.err;
      temp.writeFile(dumped, dump.out);
      RunResult again = runKivlang(
          {"build", "-q", dumped, "-o", "again.kivLang"}, temp.path());
      ASSERT_EQ(again.exitCode, 0) << again.err;
      // Comparing bytes rather than messages also catches a lost header field, a changed order or
      // a different tag.
      EXPECT_EQ(temp.readFile("again.kivLang"),
                temp.readFile("original.kivLang"));
      RunResult second = runKivlang(
          {"dump", "again.kivLang", "--format", format}, temp.path());
      // Equal bytes went in, so a difference here would mean the dump itself varies from run to
      // run.
      EXPECT_EQ(second.out, dump.out);
    }
  }
}

TEST(KivlangBilingualRoundTrip, CommandsTakeTheFormatsAsSources) {
  TempDir temp("kiv_bilingual_cmds");
  temp.writeFile("pl.po", std::string(kPolishPo));
  ASSERT_EQ(
      runKivlang({"build", "-q", "pl.po", "-o", "pl.kivLang"}, temp.path())
          .exitCode,
      0);
  // A catalog of one language, for status against each file.
  temp.makeDirectory("lang");
  ASSERT_EQ(runKivlang({"build", "-q", "pl.po", "-o", "lang/app_pl.kivLang"},
                       temp.path())
                .exitCode,
            0);
  for (const std::string format : kFormats) {
    SCOPED_TRACE(format);
    const std::string name = "pl" + extensionOf(format);
    // Both XLIFF rounds write pl.xlf; the second replaces the first, and each round reads only its
    // own dump.
    temp.writeFile(name, runKivlang({"dump", "pl.kivLang", "--format", format},
                                    temp.path())
                             .out);
    RunResult check = runKivlang({"check", name}, temp.path());
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    // Eight entries, with the PO header not counted and each plural counted once.
    EXPECT_NE(check.out.find(name + ": ok, 8 messages"), std::string::npos)
        << check.out;
    // No -q here, because the summary checked next is read from the error stream.
    RunResult build =
        runKivlang({"build", name, "-o", "x.kivLang"}, temp.path());
    EXPECT_EQ(build.exitCode, 0) << build.err;
    // Translated are Hello, the two Open entries, the file plural and the markup string.
    // Untranslated are the empty one, the day plural with all three forms empty, and the fuzzy
    // one: the dump comes from a built file, where its translation no longer counts, hence 0
    // fuzzy.
    EXPECT_NE(build.err.find("8 messages, 5 translated, 0 fuzzy, 3 "
                             "untranslated, 2 plural"),
              std::string::npos)
        << build.err;
    // The tag: --tag wins, then the file's target language.
    RunResult tagged =
        runKivlang({"build", "-q", name, "--tag", "pl-pl", "-o", "t.kivLang"},
                   temp.path());
    EXPECT_EQ(tagged.exitCode, 0);
    // The file itself says pl, so finding pl-pl proves the option won.
    EXPECT_NE(runKivlang({"dump", "t.kivLang"}, temp.path())
                  .out.find("\"tag\": \"pl-pl\""),
              std::string::npos);
    RunResult pseudo =
        runKivlang({"pseudo", name, "-o", "ps.kivLang"}, temp.path());
    EXPECT_EQ(pseudo.exitCode, 0) << pseudo.err;
    RunResult status =
        runKivlang({"status", "lang", "--against", name}, temp.path());
    // Five translated of eight gives 5 / 8 = 62.5%.
    EXPECT_EQ(status.exitCode, 0) << status.err;
    // Every message of the reference is there, five of eight translated.
    EXPECT_NE(status.out.find("62.5%"), std::string::npos) << status.out;
    // Standard input, told by its root element.
    RunResult piped = runKivlangWithInput(
        {"build", "-q", "-", "-o", "stdin.kivLang"}, temp.path(), name);
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    // x.kivLang was built from the same file by name earlier in this round, so reading from
    // standard input must change nothing in the result.
    EXPECT_EQ(temp.readFile("stdin.kivLang"), temp.readFile("x.kivLang"));
    RunResult checked = runKivlangWithInput({"check", "-"}, temp.path(), name);
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_NE(checked.out.find("<stdin>: ok, 8 messages"), std::string::npos)
        << checked.out;
  }
}

TEST(KivlangBilingualRoundTrip, AgainstTakesTheSourceSideFromAReference) {
  TempDir temp("kiv_bilingual_against");
  temp.writeFile("pl.po", std::string(kPolishPo));
  // The text differs from its key, so the checks below can tell which of the two ended up where.
  temp.writeFile("en.json",
                 std::string("{\"tag\": \"en-gb\", \"strings\": {\"Hello\": "
                             "\"Hello, world\"}}"));
  ASSERT_EQ(
      runKivlang({"build", "-q", "pl.po", "-o", "pl.kivLang"}, temp.path())
          .exitCode,
      0);
  RunResult dump = runKivlang(
      {"dump", "pl.kivLang", "--format", "xliff", "--against", "en.json"},
      temp.path());
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  EXPECT_NE(dump.out.find("source-language=\"en-gb\""), std::string::npos);
  // The key stays Hello as the resname, while the source element takes the reference's text.
  EXPECT_NE(dump.out.find("resname=\"Hello\""), std::string::npos);
  EXPECT_NE(dump.out.find("<source>Hello, world</source>"), std::string::npos);
  // --against is refused with po, even though the reference file exists and is readable.
  RunResult refused = runKivlang(
      {"dump", "pl.kivLang", "--format", "po", "--against", "en.json"},
      temp.path());
  EXPECT_EQ(refused.exitCode, 2);
  RunResult missing = runKivlang(
      {"dump", "pl.kivLang", "--format", "ts", "--against", "none.po"},
      temp.path());
  EXPECT_EQ(missing.exitCode, 2);
  // The error must name the file that could not be read.
  EXPECT_NE(missing.err.find("none.po"), std::string::npos);
}

TEST(KivlangBilingualRoundTrip, AControlCharacterGoesToXliff2AndTsOnly) {
  TempDir temp("kiv_bilingual_control");
  // The native name is the one a build from XLIFF or TS fills in for "de".
  temp.writeFile("bell.json",
                 std::string("{\"tag\": \"de\", \"nativeLang\": \"Deutsch\", "
                             "\"strings\": {\"Bell\": "
                             "{\"local\": \"\\u0007Klingel\", \"default\": "
                             "\"Bell\"}}}"));
  ASSERT_EQ(runKivlang({"build", "-q", "bell.json", "-o", "bell.kivLang"},
                       temp.path())
                .exitCode,
            0);
  RunResult refused =
      runKivlang({"dump", "bell.kivLang", "--format", "xliff"}, temp.path());
  EXPECT_EQ(refused.exitCode, 2);
  // Nothing may reach standard output before the refusal, or a redirected dump would leave a
  // partial file.
  EXPECT_TRUE(refused.out.empty());
  EXPECT_NE(refused.err.find("U+0007"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("--format xliff2 and ts carry it"),
            std::string::npos);
  // XML 1.0 cannot hold U+0007 even as a character reference; these two formats have an element of
  // their own for such characters.
  for (const std::string format : {"xliff2", "ts"}) {
    SCOPED_TRACE(format);
    const std::string name = "bell" + extensionOf(format);
    RunResult dump =
        runKivlang({"dump", "bell.kivLang", "--format", format}, temp.path());
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    temp.writeFile(name, dump.out);
    ASSERT_EQ(
        runKivlang({"build", "-q", name, "-o", "again.kivLang"}, temp.path())
            .exitCode,
        0);
    EXPECT_EQ(temp.readFile("again.kivLang"), temp.readFile("bell.kivLang"));
  }
}

TEST(KivlangBilingualRoundTrip, HostileXmlGetsAnErrorOfItsOwn) {
  // The reason is a fragment expected in the error of both build and check.
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
  };
  // The first would expand to only 8 x 8 = 64 characters, so it is the declaration that is
  // refused, not the size. The third leaves its elements unclosed; the last is well-formed but has
  // the wrong root.
  const std::vector<Case> cases = {
      {"bomb.xlf",
       "<!DOCTYPE x [<!ENTITY a \"aaaaaaaa\"><!ENTITY b "
       "\"&a;&a;&a;&a;&a;&a;&a;&a;\">]><xliff version=\"1.2\"><file><body>"
       "<trans-unit id=\"1\"><source>&b;</source></trans-unit></body></file>"
       "</xliff>",
       "declares an entity"},
      {"external.ts",
       "<!DOCTYPE TS [<!ENTITY x SYSTEM \"/etc/passwd\">]><TS><context>"
       "<message><source>&x;</source></message></context></TS>",
       "declares an entity"},
      {"broken.xliff", "<xliff version=\"1.2\"><file>", "not well-formed"},
      {"other.ts", "<html/>", "not an XLIFF or TS file"},
  };
  TempDir temp("kiv_bilingual_hostile");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    temp.writeFile(c.name, c.text);
    RunResult build =
        runKivlang({"build", c.name, "-o", "x.kivLang"}, temp.path());
    EXPECT_EQ(build.exitCode, 2);
    EXPECT_NE(build.err.find(c.reason), std::string::npos) << build.err;
    RunResult check = runKivlang({"check", c.name}, temp.path());
    // For the same input check exits with 1 where build exits with 2.
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_NE(check.err.find(c.reason), std::string::npos) << check.err;
  }
  // Each build above was given this one output name, so a single look after the loop shows that no
  // failed build left a file.
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "x.kivLang"));
}

}  // namespace
}  // namespace kiv::test
