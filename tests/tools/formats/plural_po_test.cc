// SPDX-License-Identifier: MIT
// Plural messages through the tool: PO sources keep every form or are
// refused with the line of the fault, dump writes them back, get --count
// and check see them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tools/kivlang_runner.h"

namespace kiv::test {
namespace {

std::string poHeader(const std::string& pluralForms) {
  std::string header =
      "msgid \"\"\nmsgstr \"\"\n\"Language: fr\\n\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  if (!pluralForms.empty())
    header += "\"Plural-Forms: " + pluralForms + "\\n\"\n";
  return header + "\n";
}

const char kTwoForms[] =
    "msgid \"%d file\"\nmsgid_plural \"%d files\"\n"
    "msgstr[0] \"%d fichier\"\nmsgstr[1] \"%d fichiers\"\n";

// `message` is written as place, colon, space and text, without the word "warning"; the test
// splits it at the first ": " and puts that word in, so the separator must be present.
struct BuildError {
  const char* name;
  std::string po;
  std::string message;  // expected on stderr
};

TEST(KivlangPlural, PoFaultsAreReportedWithTheirLine) {
  const std::vector<BuildError> cases = {
      {"one form for two",
       poHeader("nplurals=2; plural=(n > 1);") +
           "msgid \"x\"\nmsgstr \"y\"\n\n" +
           "msgid \"%d dir\"\nmsgid_plural \"%d dirs\"\nmsgstr[0] \"%d rep\"\n",
       "p.po:10: the message has 1 plural forms, but the plural rule has "
       "nplurals = 2"},
      {"three forms for two",
       poHeader("nplurals=2; plural=(n > 1);") + kTwoForms + "\n" +
           "msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[0] \"1\"\nmsgstr[1] "
           "\"2\"\nmsgstr[2] \"3\"\n",
       "p.po:12: the message has 3 plural forms, but the plural rule has "
       "nplurals = 2"},
      {"no rule: two forms expected",
       poHeader("") + "msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[0] "
                      "\"1\"\nmsgstr[1] \"2\"\nmsgstr[2] \"3\"\n",
       "p.po:6: the message has 3 plural forms, but the plural rule has "
       "nplurals = 2 (no Plural-Forms in the header)"},
      {"a rule that does not parse",
       poHeader("nplurals=2; plural=(n >> 1);") + kTwoForms,
       "p.po:5: the plural rule \"nplurals=2; plural=(n >> 1);\" does not "
       "parse"},
      {"nplurals beyond six", poHeader("nplurals=7; plural=n;") + kTwoForms,
       "p.po:5: the plural rule \"nplurals=7; plural=n;\" does not parse"},
      {"an index past nplurals", poHeader("nplurals=2; plural=n;") + kTwoForms,
       "p.po:5: the plural rule gives the form index 2 for n = 2, not below "
       "its nplurals = 2: such counts get form 0"},
  };
  for (const BuildError& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so a p.kivLang from the case before cannot satisfy the check
    // that the build wrote a file.
    TempDir temp;
    writeFileText(temp.path() / "p.po", c.po);
    // msgfmt builds such a catalog, and so does kivlang, with a warning
    // that names the line; check reports an error, as msgfmt -c does.
    const RunResult r =
        runKivlang({"build", "p.po", "-o", "p.kivLang"}, temp.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // For "p.po:5: the plural rule ..." the first ": " is at index 6, so the text searched for is
    // "kivlang: p.po:5: warning: the plural rule ...". The colon inside "p.po:5" is followed by a
    // digit and does not match.
    EXPECT_NE(
        r.err.find("kivlang: " + c.message.substr(0, c.message.find(": ")) +
                   ": warning: " + c.message.substr(c.message.find(": ") + 2)),
        std::string::npos)
        << r.err;
    EXPECT_FALSE(readFileText(temp.path() / "p.kivLang").empty());
    // check reads the PO source, not the built file, and reports on stdout, where build used
    // stderr.
    const RunResult check = runKivlang({"check", "-q", "p.po"}, temp.path());
    EXPECT_EQ(check.exitCode, 1) << check.out;
    EXPECT_NE(check.out.find("p.po"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find(": error: "), std::string::npos) << check.out;
  }
}

TEST(KivlangPlural, BuildKeepsFormsAndDumpWritesThemBack) {
  TempDir temp;
  // Four messages with different fates: translated, fuzzy, untranslated with empty forms, and
  // translated under a context.
  writeFileText(
      temp.path() / "fr.po",
      poHeader("nplurals=2; plural=(n > 1);") + kTwoForms + "\n" +
          "#, fuzzy\nmsgid \"%d dir\"\nmsgid_plural \"%d dirs\"\n"
          "msgstr[0] \"%d rep\"\nmsgstr[1] \"%d reps\"\n\n"
          "msgid \"%d note\"\nmsgid_plural \"%d notes\"\n"
          "msgstr[0] \"\"\nmsgstr[1] \"\"\n\n"
          "msgctxt \"menu\"\nmsgid \"%d tab\"\nmsgid_plural \"%d tabs\"\n"
          "msgstr[0] \"%d onglet\"\nmsgstr[1] \"%d onglets\"\n");
  std::filesystem::create_directories(temp.path() / "lang");
  const RunResult built =
      runKivlang({"build", "fr.po", "-o", "lang/fr.kivLang"}, temp.path());
  ASSERT_EQ(built.exitCode, 0) << built.err;

  struct Get {
    std::string count, id, line;
  };
  // The rule n > 1 gives form 0 for 0 and 1, and form 1 from 2 on. 18446744073709551615 is the
  // largest unsigned 64-bit count; read as signed it would be -1 and pick form 0. The context is
  // joined to the id by the byte 4, which the output shows as the escape \x04. Fuzzy and empty
  // translations both count as missing.
  const std::vector<Get> gets = {
      {"0", "%d file", "%d file\t%d fichier"},
      {"1", "%d file", "%d file\t%d fichier"},
      {"2", "%d file", "%d file\t%d fichiers"},
      {"18446744073709551615", "%d file", "%d file\t%d fichiers"},
      {"2", "menu\x04%d tab", "menu\\x04%d tab\t%d onglets"},
      {"2", "%d dir", "%d dir\t(missing)"},
      {"1", "%d note", "%d note\t(missing)"},
  };
  for (const Get& g : gets) {
    SCOPED_TRACE(g.id + " " + g.count);
    const RunResult r = runKivlang(
        {"get", "lang", "fr", "--count", g.count, g.id}, temp.path());
    // The newline is part of the search, because "%d fichier" is also the start of "%d fichiers"
    // and would match the wrong form.
    EXPECT_NE(r.out.find(g.line + "\n"), std::string::npos) << r.out;
  }

  const RunResult po =
      runKivlang({"dump", "lang/fr.kivLang", "--format", "po"}, temp.path());
  ASSERT_EQ(po.exitCode, 0) << po.err;
  // The fuzzy message keeps its msgid and msgid_plural but comes back with empty forms, so its
  // translation was not stored.
  for (const char* expected :
       {"\"Plural-Forms: nplurals=2; plural=(n > 1);\\n\"",
        "msgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"%d "
        "fichier\"\n"
        "msgstr[1] \"%d fichiers\"\n",
        "msgid \"%d dir\"\nmsgid_plural \"%d dirs\"\nmsgstr[0] \"\"\nmsgstr[1] "
        "\"\"\n",
        "msgctxt \"menu\"\nmsgid \"%d tab\"\nmsgid_plural \"%d tabs\"\n"}) {
    EXPECT_NE(po.out.find(expected), std::string::npos) << expected << "\n"
                                                        << po.out;
  }
  // The dump builds the same content again.
  writeFileText(temp.path() / "back.po", po.out);
  ASSERT_EQ(runKivlang({"build", "back.po", "-o", "back.kivLang"}, temp.path())
                .exitCode,
            0);
  // Compares the JSON dumps of both files, so equal content is required here, not equal bytes.
  EXPECT_EQ(runKivlang({"dump", "back.kivLang"}, temp.path()).out,
            runKivlang({"dump", "lang/fr.kivLang"}, temp.path()).out);
}

TEST(KivlangPlural, CheckReportsRulesFormCountsAndPlaceholders) {
  TempDir temp;
  writeFileText(
      temp.path() / "bad.json",
      "{\"tag\": \"fr\", \"pluralForms\": \"nplurals=2; plural=n >> 1;\",\n"
      " \"strings\": {\"a\": {\"local\": [\"x\"], \"default\": [\"a\", "
      "\"b\"]}}}\n");
  // The rule asks for three forms. "%d file" has two. "%d dir" has three, but form 0 lacks the %d
  // and form 1 has %s in its place. "fine" has nothing to report.
  writeFileText(
      temp.path() / "forms.json",
      "{\"tag\": \"ru\", \"pluralForms\": \"nplurals=3; plural=n%10==1 ? "
      "0 : n%10==2 ? 1 : 2;\",\n"
      " \"strings\": {\n"
      "  \"%d file\": {\"local\": [\"%d f\", \"%d g\"], \"default\": "
      "[\"%d file\", \"%d files\"]},\n"
      "  \"%d dir\": {\"local\": [\"one dir\", \"%s d\", \"%d d\"], "
      "\"default\": [\"%d dir\", \"%d dirs\"]},\n"
      "  \"fine\": {\"local\": [\"%d a\", \"%d b\", \"%d c\"], "
      "\"default\": [\"%d x\", \"%d y\"]}}}\n");
  writeFileText(
      temp.path() / "good.json",
      "{\"tag\": \"fr\", \"pluralForms\": \"nplurals=2; plural=(n > 1);\",\n"
      " \"strings\": {\"n\": {\"local\": [\"%d a\", \"%d b\"], \"default\": "
      "[\"%d a\", \"%d b\"]}}}\n");
  // All three must build, even those with faults, as check is run on the built files below.
  for (const char* name : {"bad", "forms", "good"}) {
    ASSERT_EQ(runKivlang({"build", std::string(name) + ".json", "-o",
                          std::string(name) + ".kivLang"},
                         temp.path())
                  .exitCode,
              0);
  }
  struct Expect {
    const char* file;
    int exitCode;
    std::vector<std::string> lines;
    std::vector<std::string> absent;
  };
  // Form 0 is compared with msgid and later forms with msgid_plural. Form 2 of "%d dir" has the
  // right %d, so it must stay unmentioned, as must "fine". The rule in bad.kivLang does not parse,
  // yet its nplurals = 2 is still held against the single form of "a".
  const std::vector<Expect> cases = {
      {"bad.kivLang",
       1,
       {"error at byte",
        "the plural rule \"nplurals=2; plural=n >> 1;\" does not parse",
        "the plural message \"a\" has 1 forms, but the plural rule has "
        "nplurals = 2"},
       {}},
      {"forms.kivLang",
       1,
       {"the plural message \"%d file\" has 2 forms, but the plural rule has "
        "nplurals = 3",
        "warning at byte",
        "form 0 of \"%d dir\" differ: the form has none, msgid has %1$d",
        "form 1 of \"%d dir\" differ: the form has %1$s, msgid_plural has "
        "%1$d"},
       {"\"fine\"", "form 2 of \"%d dir\""}},
      {"good.kivLang", 0, {"good.kivLang: ok, 1 strings"}, {}},
  };
  for (const Expect& c : cases) {
    SCOPED_TRACE(c.file);
    const RunResult r = runKivlang({"check", c.file}, temp.path());
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    for (const std::string& line : c.lines)
      EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    for (const std::string& line : c.absent)
      EXPECT_EQ(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
}

}  // namespace
}  // namespace kiv::test
