// SPDX-License-Identifier: MIT
// kivlang check on PO sources: the checks of msgfmt -c, with every error
// reported; each case is also given to msgfmt -c, which must agree on
// whether the file has an error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tools/kivlang_runner.h"

namespace kiv::test {
namespace {

const std::string kHeader =
    "msgid \"\"\nmsgstr \"\"\n"
    "\"Project-Id-Version: notes 1.0\\n\"\n"
    "\"PO-Revision-Date: 2026-01-01 00:00+0000\\n\"\n"
    "\"Last-Translator: A <a@example.org>\\n\"\n"
    "\"Language-Team: German\\n\"\n"
    "\"Language: de\\n\"\n"
    "\"MIME-Version: 1.0\\n\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Content-Transfer-Encoding: 8bit\\n\"\n"
    "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n";

// The header above with another charset, and one message in Latin-1 bytes.
std::string latin1MessageUnder(const std::string& charset) {
  // The charset value is the one place in the header where this text occurs, and the 5 below is
  // its length.
  const std::size_t at = kHeader.find("UTF-8");
  // The bytes F6 and DF are o-umlaut and sharp s in Latin-1 and do not form valid UTF-8, so the
  // text is readable only if the declared charset is honoured. The literal is split before the e
  // because a hex escape would otherwise take that letter as another digit.
  return kHeader.substr(0, at) + charset + kHeader.substr(at + 5) +
         "msgid \"Size\"\nmsgstr \"Gr\xf6\xdf"
         "e\"\n";
}

// A case's expected output that is msgfmt -c's messages, each "FILE:LINE:
// MESSAGE" line written as "FILE:LINE: error: MESSAGE", as the check reports
// them.
const std::string kAsMsgfmtSays = "<msgfmt's messages>";

// Runs msgfmt on a file already written to the temporary directory and rewrites its stderr into
// the form the check prints. The run starts inside that directory, so messages begin with the bare
// file name, and the C locale keeps them untranslated.
std::string msgfmtMessagesAsErrors(const TempDir& temp,
                                   const std::string& name) {
  const std::string command = "cd '" + temp.path().string() +
                              "' && LC_ALL=C msgfmt -c -o /dev/null " + name +
                              " 2>msgfmt.err";
  // The status is not looked at, since msgfmt is expected to fail on such a file; its messages are
  // what counts.
  std::system(command.c_str());
  const std::string said = readFileText(temp.path() / "msgfmt.err");
  std::string out;
  std::size_t start = 0;
  while (start < said.size()) {
    std::size_t end = said.find('\n', start);
    // A last line without a newline still counts, and start then moves past the end and stops the
    // loop.
    if (end == std::string::npos) end = said.size();
    const std::string line = said.substr(start, end - start);
    start = end + 1;
    // Lines that do not start with the file name, such as msgfmt's closing count of errors, have
    // no counterpart in the check's output.
    if (line.compare(0, name.size() + 1, name + ":") != 0) continue;
    // The search starts behind the name and its colon, so it finds the separator after the line
    // number: in "python.po:15: text" it starts at 10 and finds 12, which gives "python.po:15:
    // error: text".
    const std::size_t at = line.find(": ", name.size() + 1);
    if (at == std::string::npos) continue;
    out += line.substr(0, at + 2) + "error: " + line.substr(at + 2) + "\n";
  }
  return out;
}

// One PO file with the run expected for it. The name is the file's stem and so must be unique and
// match the names inside out, which is the complete stdout; extraArgs go between the subcommand
// and the file.
struct Case {
  const char* name;
  std::string text;
  std::vector<std::string> extraArgs;
  int exitCode;
  std::string out;
};

TEST(KivlangPoCheckTest, ChecksAsMsgfmtDoes) {
  // Without msgfmt the test still runs against the written expectations; just the comparison with
  // it and the case that takes its messages from it are left out.
  const bool haveMsgfmt = std::system("msgfmt --version >/dev/null 2>&1") == 0;
  const std::vector<Case> cases = {
      {"clean",
       kHeader + "#, c-format\nmsgid \"%d of %s\"\nmsgstr \"%d von %s\"\n",
       {},
       0,
       "clean.po: ok, 1 message\n"},
      {"dropped",
       kHeader +
           "#, c-format\nmsgid \"%d files in %s\"\nmsgstr \"Dateien in %s\"\n",
       {},
       1,
       "dropped.po:15: error: number of format specifications in 'msgid' and "
       "'msgstr' does "
       "not match\n"},
      // Flags decide: no-c-format and unflagged messages are no formats.
      {"no-c-format",
       kHeader +
           "#, no-c-format\nmsgid \"Invalid %-encoding in %d\"\nmsgstr "
           "\"Ungültige "
           "%-Kodierung\"\n\nmsgid \"%I:%M:%S %p\"\nmsgstr \"%H:%M:%S\"\n",
       {},
       0,
       "no-c-format.po: ok, 2 messages\n"},
      // Brace messages are parsed by the library's engine: a select
      // without other, or a placeholder the msgid lacks, is reported.
      {"braces",
       kHeader + "msgid \"{n} in {dir}\"\nmsgstr \"{dir}: {n}\"\n\n"
                 "msgid \"{g, select, other {x}}\"\nmsgstr \"{g, select, f "
                 "{y}}\"\n\nmsgid \"Hi {name}\"\nmsgstr \"Hallo {nom}\"\n",
       {},
       0,
       "braces.po: warning: the local string of \"{g, select, other {x}}\" "
       "does not parse as a brace message like its default: a select without "
       "its other branch at offset 0\n"
       "braces.po: warning: the placeholders of \"Hi {name}\" differ: local "
       "has {nom}, default has {name} (the translation uses argument "
       "\"nom\", which the source does not)\n"},
      // glibc's I flag (locale digits) changes no argument.
      {"i-flag",
       kHeader + "#, c-format\nmsgid \"%d of %s\"\nmsgstr \"%Id von %s\"\n",
       {},
       0,
       "i-flag.po: ok, 1 message\n"},
      // A named argument the translation lost: the message is gettext's
      // own, so it is taken from msgfmt -c itself.
      {"python",
       kHeader + "#, python-format\nmsgid \"%(name)s left\"\nmsgstr \"%(nom)s "
                 "weg\"\n",
       {},
       1,
       kAsMsgfmtSays},
      // Every error, not just the first.
      {"several",
       kHeader + "#, c-format\nmsgid \"%s\"\nmsgstr \"%d\"\n\n#, "
                 "c-format\nmsgid \"%2$s "
                 "%1$d\"\nmsgstr \"%1$d %3$s\"\n\nmsgid \"a\nmsgstr \"b\"\n",
       {},
       1,
       "several.po:22: error: end-of-line within string\n"
       "several.po:15: error: format specifications in 'msgid' and 'msgstr' "
       "for argument 1 "
       "are not the same\n"
       "several.po:19: error: 'msgstr' is not a valid C format string, unlike "
       "'msgid'. "
       "Reason: The string refers to argument number 3 but ignores argument "
       "number 2.\n"},
      {"plural-forms",
       "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\"Content-Type: "
       "text/plain; "
       "charset=UTF-8\\n\"\n\nmsgid \"%d file\"\nmsgid_plural \"%d "
       "files\"\nmsgstr[0] \"%d "
       "Datei\"\nmsgstr[1] \"%d Dateien\"\n",
       {"-q"},
       1,
       "plural-forms.po: error: message catalog has plural form translations, "
       "but header "
       "entry lacks a \"plural=EXPRESSION\" attribute Try using the following, "
       "valid for "
       "German: \"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n"
       "plural-forms.po: error: message catalog has plural form translations, "
       "but header "
       "entry lacks a \"nplurals=INTEGER\" attribute Try using the following, "
       "valid for "
       "German: \"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n"},
      // Warnings are shown, change the exit code only with --strict, and
      // -q hides them.
      {"warned",
       "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\"MIME-Version: "
       "1.0\\n\"\n"
       "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
       "\"Content-Transfer-Encoding: 8bit\\n\"\n\nmsgid \"a\"\nmsgstr \"b\"\n",
       {},
       0,
       "warned.po: warning: header field 'Project-Id-Version' missing in "
       "header\n"
       "warned.po: warning: header field 'PO-Revision-Date' missing in header\n"
       "warned.po: warning: header field 'Last-Translator' missing in header\n"
       "warned.po: warning: header field 'Language-Team' missing in header\n"},
      {"warned-strict",
       "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\"MIME-Version: "
       "1.0\\n\"\n"
       "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
       "\"Content-Transfer-Encoding: 8bit\\n\"\n\nmsgid \"a\"\nmsgstr \"b\"\n",
       {"--strict", "-q"},
       1,
       "warned-strict.po: 4 warnings\n"},
      {"warned-quiet",
       "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\"MIME-Version: "
       "1.0\\n\"\n"
       "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
       "\"Content-Transfer-Encoding: 8bit\\n\"\n\nmsgid \"a\"\nmsgstr \"b\"\n",
       {"-q"},
       0,
       "warned-quiet.po: ok, 1 message\n"},
      // Text in another charset is converted; one iconv does not know is
      // an error.
      {"latin1",
       latin1MessageUnder("ISO-8859-1"),
       {},
       0,
       "latin1.po: ok, 1 message\n"},
      {"unknown-charset",
       latin1MessageUnder("NO-SUCH-SET"),
       {"-q"},
       1,
       "unknown-charset.po: error: the charset NO-SUCH-SET is not one that "
       "iconv converts\n"},
  };
  TempDir temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string(c.name) + ".po";
    writeFileText(temp.path() / name, c.text);
    std::vector<std::string> args = {"check"};
    args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
    args.push_back(name);
    // With no msgfmt there is nothing to build the expected text from.
    if (c.out == kAsMsgfmtSays && !haveMsgfmt) continue;
    // Running inside the directory makes the output name the bare file, as the expected texts do;
    // the C locale keeps gettext's messages in English.
    RunResult r = runKivlang(args, temp.path(), {"LC_ALL=C"});
    EXPECT_EQ(r.exitCode, c.exitCode);
    if (c.out == kAsMsgfmtSays) {
      const std::string expected = msgfmtMessagesAsErrors(temp, name);
      // An empty result would mean that no message line was recognised, and comparing against it
      // would prove nothing.
      EXPECT_NE(expected, "");
      EXPECT_EQ(r.out, expected);
    } else {
      EXPECT_EQ(r.out, c.out);
    }
    // Findings go to stdout, even errors, so stderr stays empty in every case.
    EXPECT_EQ(r.err, "");
    if (haveMsgfmt && std::string(c.name) != "unknown-charset") {
      // gettext's verdict: an error for msgfmt -c is an error here.
      const std::string command = "cd '" + temp.path().string() +
                                  "' && msgfmt -c -o /dev/null " + name +
                                  " 2>/dev/null";
      const bool msgfmtPasses = std::system(command.c_str()) == 0;
      // The comparison looks for error lines and not at the exit code, because --strict also fails
      // on warnings: "warned-strict" exits with 1 but prints no error line, and msgfmt accepts
      // that file.
      EXPECT_EQ(msgfmtPasses, r.out.find(": error:") == std::string::npos);
    }
  }
}

TEST(KivlangPoCheckTest, ReportsEveryErrorUpToALimit) {
  TempDir temp;
  std::string text = kHeader;
  // The first of the 61 copies is the definition and the other 60 are duplicates, so 50 are listed
  // and 10 are left for the closing count.
  for (int i = 0; i < 61; ++i) text += "msgid \"a\"\nmsgstr \"b\"\n\n";
  writeFileText(temp.path() / "dup.po", text);
  // The messages start on line 14, three lines each; gettext names the
  // msgstr line of every repeat (the first on line 16).
  std::string expected;
  for (int i = 1; i <= 50; ++i) {
    expected += "dup.po:" + std::to_string(13 + 3 * i) +
                ": error: duplicate message definition\n";
  }
  RunResult r = runKivlang({"check", "dup.po"}, temp.path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, expected + "dup.po: 10 more errors not shown\n");

  // A build of the same file meets the same errors and the same limit, but reports them on stderr
  // with the program's name in front and exits with 2 instead of 1.
  RunResult build =
      runKivlang({"build", "dup.po", "-o", "dup.kivLang"}, temp.path());
  EXPECT_EQ(build.exitCode, 2);
  std::string lines;
  // Every expected line ends in a newline, so the loop handles each one and stops when no newline
  // is left.
  for (std::size_t at = 0, end;
       (end = expected.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = expected.substr(at, end - at);
    // The 7 is the length of " error:", so "dup.po:16: error: duplicate message definition"
    // becomes "kivlang: dup.po:16: duplicate message definition".
    lines += "kivlang: " + line.replace(line.find(" error:"), 7, "") + "\n";
  }
  EXPECT_EQ(build.err, lines + "kivlang: dup.po: 10 more errors not shown\n");
  // A failed build must not leave a target behind.
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "dup.kivLang"));
}

TEST(KivlangPoCheckTest, ComparesAPoFileAgainstItsTemplate) {
  TempDir temp;
  // The template keeps the literal CHARSET that gettext templates carry until a translator fills
  // it in, and the comparison must accept it.
  writeFileText(temp.path() / "app.pot",
                "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; "
                "charset=CHARSET\\n\"\n\n"
                "msgid \"File\"\nmsgstr \"\"\n\nmsgid \"Quit\"\nmsgstr \"\"\n\n"
                "msgid \"Save\"\nmsgstr \"\"\n");
  // One entry for each outcome: "File" is translated, "Quit" is present but empty, "Old" is
  // unknown to the template, and the template's "Save" is absent.
  writeFileText(temp.path() / "de.po",
                kHeader +
                    "msgid \"File\"\nmsgstr \"Datei\"\n\n"
                    "msgid \"Quit\"\nmsgstr \"\"\n\n"
                    "msgid \"Old\"\nmsgstr \"Alt\"\n");
  RunResult r =
      runKivlang({"check", "de.po", "--against", "app.pot"}, temp.path());
  // The file is valid by itself, yet differences from the template make the run fail.
  EXPECT_EQ(r.exitCode, 1);
  // The empty "Quit" counts among the 3 messages and is not reported missing, but it is not
  // translated either, which leaves 1 of the template's 3 ids, or 33.3%.
  EXPECT_EQ(r.out,
            "de.po: ok, 3 messages\n"
            "de.po: missing id \"Save\"\n"
            "de.po: extra id \"Old\"\n"
            "de.po: 1 of 3 reference ids translated (33.3%)\n");
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace kiv::test
