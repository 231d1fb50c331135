// SPDX-License-Identifier: MIT
// A PO catalog's header and language through build and dump: the header
// is the record with the empty id (answered for the empty id as
// gettext("") answers it) and comes back field for field; the tag comes
// from --tag, "Language:" or the file's name, @modifiers included, and is
// written back in gettext's form; sources of two languages do not mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tools/kivlang_runner.h"

namespace kiv::test {
namespace {

namespace fs = std::filesystem;

std::string po(const std::string& headerLines, const std::string& body = "") {
  return "msgid \"\"\nmsgstr \"\"\n" + headerLines + "\n" + body;
}

const std::string kFullHeader =
    "\"Project-Id-Version: notes 1.0.3\\n\"\n"
    "\"Report-Msgid-Bugs-To: bugs@example.org\\n\"\n"
    "\"POT-Creation-Date: 2026-01-01 10:00+0100\\n\"\n"
    "\"PO-Revision-Date: 2026-02-03 04:05+0100\\n\"\n"
    "\"Last-Translator: Ana Souza <ana@example.org>\\n\"\n"
    "\"Language-Team: Brazilian Portuguese <pt_BR@example.org>\\n\"\n"
    "\"Language: pt_BR\\n\"\n"
    "\"MIME-Version: 1.0\\n\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Content-Transfer-Encoding: 8bit\\n\"\n"
    "\"Plural-Forms: nplurals=2; plural=(n > 1);\\n\"\n"
    "\"X-Generator: Poedit 3.4\\n\"\n";

TEST(KivlangPoHeaderTest, HeaderIsTheEmptyIdAndComesBackFieldForField) {
  TempDir temp;
  writeFileText(temp.path() / "pt_BR.po",
                po(kFullHeader, "msgid \"File\"\nmsgstr \"Arquivo\"\n"));
  ASSERT_EQ(
      runKivlang({"build", "-q", "pt_BR.po", "-o", "pt.kivLang"}, temp.path())
          .exitCode,
      0);

  RunResult json = runKivlang({"dump", "pt.kivLang"}, temp.path());
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const auto doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(doc["tag"], "pt-br");
  std::string header;
  for (std::size_t at = 0, end;
       (end = kFullHeader.find("\\n\"\n", at)) != std::string::npos;
       at = end + 4) {
    header += kFullHeader.substr(at + 1, end - at - 1) + "\n";
  }
  EXPECT_EQ(doc["strings"][""]["local"], header);
  EXPECT_EQ(doc["strings"][""]["default"], "");

  // The empty id answers the header, as gettext("") does.
  fs::create_directories(temp.path() / "lang");
  ASSERT_EQ(
      runKivlang({"build", "-q", "pt_BR.po", "-o", "lang/notes_pt.kivLang"},
                 temp.path())
          .exitCode,
      0);
  RunResult get = runKivlang({"get", "lang", "pt-br", "File"}, temp.path());
  EXPECT_EQ(get.out, "language 0: pt-br\nFile\tArquivo\n");

  RunResult dump =
      runKivlang({"dump", "pt.kivLang", "--format", "po"}, temp.path());
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  EXPECT_EQ(dump.out, po(kFullHeader, "msgid \"File\"\nmsgstr \"Arquivo\"\n"));
}

// A fuzzy header (as msginit and many templates leave it) is still the
// header: msgfmt keeps it, gettext("") answers it, and so does its record,
// while a fuzzy message answers its msgid.
TEST(KivlangPoHeaderTest, AFuzzyHeaderIsKeptAsTheEmptyIdsText) {
  TempDir temp;
  writeFileText(temp.path() / "pt_BR.po",
                "#, fuzzy\n" + po(kFullHeader,
                                  "msgid \"File\"\nmsgstr \"Arquivo\"\n\n"
                                  "#, fuzzy\nmsgid \"Edit\"\nmsgstr "
                                  "\"Editar\"\n"));
  ASSERT_EQ(
      runKivlang({"build", "-q", "pt_BR.po", "-o", "pt.kivLang"}, temp.path())
          .exitCode,
      0);
  RunResult json = runKivlang({"dump", "pt.kivLang"}, temp.path());
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const auto doc = nlohmann::json::parse(json.out);
  ASSERT_TRUE(doc["strings"].contains(""));
  const std::string header = doc["strings"][""]["local"].get<std::string>();
  EXPECT_EQ(header.rfind("Project-Id-Version: notes 1.0.3\n", 0), 0u) << header;
  EXPECT_NE(header.find("Plural-Forms: nplurals=2; plural=(n > 1);\n"),
            std::string::npos)
      << header;
  EXPECT_TRUE(doc["strings"]["Edit"]["local"].is_null()) << json.out;
  EXPECT_EQ(doc["strings"]["File"]["local"], "Arquivo");
}

TEST(KivlangPoHeaderTest, TagsAndTheirGettextForms) {
  struct Case {
    std::string file;
    std::string header;  // header lines
    std::vector<std::string> extra;
    std::string tag;       // the stored tag
    std::string language;  // "Language:" of the PO dump
  };
  const std::string type = "\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  const std::vector<Case> cases = {
      {"a.po", "\"Language: pt_BR\\n\"\n" + type, {}, "pt-br", "pt_BR"},
      {"b.po", "\"Language: sr@latin\\n\"\n" + type, {}, "sr-latn", "sr@latin"},
      {"c.po",
       "\"Language: sr_RS@latin\\n\"\n" + type,
       {},
       "sr-latn-rs",
       "sr_RS@latin"},
      {"d.po",
       "\"Language: ca@valencia\\n\"\n" + type,
       {},
       "ca-valencia",
       "ca@valencia"},
      {"e.po",
       "\"Language: uz@cyrillic\\n\"\n" + type,
       {},
       "uz-cyrl",
       "uz@cyrillic"},
      // Without "Language:", a plain locale name of the file gives it.
      {"sr@latin.po", type, {}, "sr-latn", "sr@latin"},
      {"pt_BR.po", type, {}, "pt-br", "pt_BR"},
      {"ca@valencia.po", type, {}, "ca-valencia", "ca@valencia"},
      // --tag wins, and the dump says so.
      {"de.po",
       "\"Language: de\\n\"\n" + type,
       {"--tag", "de-AT"},
       "de-AT",
       "de_AT"},
  };
  TempDir temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    writeFileText(temp.path() / c.file,
                  po(c.header, "msgid \"a\"\nmsgstr \"b\"\n"));
    std::vector<std::string> args = {"build", "-q", c.file, "-o", "t.kivLang"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    RunResult r = runKivlang(args, temp.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    RunResult json = runKivlang({"dump", "t.kivLang"}, temp.path());
    EXPECT_EQ(nlohmann::json::parse(json.out)["tag"], c.tag);
    RunResult dump =
        runKivlang({"dump", "t.kivLang", "--format", "po"}, temp.path());
    EXPECT_NE(dump.out.find("\"Language: " + c.language + "\\n\""),
              std::string::npos)
        << dump.out;
  }
  // sr@latin and sr do not collide.
  writeFileText(temp.path() / "sr.po", po(type, "msgid \"a\"\nmsgstr \"b\"\n"));
  fs::create_directories(temp.path() / "lang");
  ASSERT_EQ(runKivlang({"build", "-q", "sr.po", "-o", "lang/x_sr.kivLang"},
                       temp.path())
                .exitCode,
            0);
  ASSERT_EQ(
      runKivlang({"build", "-q", "sr@latin.po", "-o", "lang/x_sr-latn.kivLang"},
                 temp.path())
          .exitCode,
      0);
  RunResult list = runKivlang({"list", "lang", "--json"}, temp.path());
  std::vector<std::string> tags;
  for (const auto& e : nlohmann::json::parse(list.out))
    tags.push_back(e["tag"]);
  std::sort(tags.begin(), tags.end());
  EXPECT_EQ(tags, (std::vector<std::string>{"sr", "sr-latn"}));
}

TEST(KivlangPoHeaderTest, MissingTagAndMixedLanguagesAreErrors) {
  TempDir temp;
  const std::string type = "\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  writeFileText(temp.path() / "messages.po",
                po(type, "msgid \"a\"\nmsgstr \"b\"\n"));
  writeFileText(temp.path() / "fr.po", po("\"Language: fr\\n\"\n" + type,
                                          "msgid \"a\"\nmsgstr \"b\"\n"));
  writeFileText(temp.path() / "de.po", po("\"Language: de\\n\"\n" + type,
                                          "msgid \"c\"\nmsgstr \"d\"\n"));
  writeFileText(temp.path() / "de.json",
                "{\"tag\": \"de\", \"strings\": {\"e\": \"f\"}}");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"build", "messages.po", "-o", "x.kivLang"},
       2,
       "kivlang: messages.po: no language tag: the PO header has no "
       "\"Language:\" and the "
       "file name is no locale name (give --tag)\n"},
      {{"build", "fr.po", "de.po", "-o", "x.kivLang"},
       2,
       "kivlang: build: the sources are of different languages: fr.po is fr, "
       "de.po is de "
       "(build one file per language; --base takes a parent language)\n"},
      {{"build", "fr.po", "de.json", "-o", "x.kivLang", "--tag", "fr"},
       2,
       "kivlang: build: the sources are of different languages: fr.po is fr, "
       "de.json is de "
       "(build one file per language; --base takes a parent language)\n"},
      // One language in several sources, or a parent as the base, is fine.
      {{"build", "-q", "de.po", "de.json", "messages.po", "-o", "x.kivLang"},
       0,
       ""},
      {{"build", "-q", "messages.po", "-o", "x.kivLang", "--tag", "es"}, 0, ""},
      {{"build", "-q", "de.po", "-o", "x.kivLang", "--base", "fr.po"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    std::filesystem::remove(temp.path() / "x.kivLang");
    RunResult r = runKivlang(c.args, temp.path());
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(std::filesystem::exists(temp.path() / "x.kivLang"),
              c.exitCode == 0);
  }
}

TEST(KivlangPoHeaderTest, OtherCharsetsAreConverted) {
  TempDir temp;
  // Latin-1, an ASCII file that declares Latin-1, EUC-JP: gettext's
  // charsets; each builds to the same strings in UTF-16.
  struct Case {
    const char* file;
    std::string charset;
    std::string msgstr;  // in that charset
    std::string utf8;
  };
  const std::vector<Case> cases = {
      {"latin1.po", "ISO-8859-1",
       "Gr\xf6\xdf"
       "e",
       "Größe"},
      {"ascii.po", "ISO-8859-1", "plain", "plain"},
      {"eucjp.po", "EUC-JP", "\xc6\xfc\xcb\xdc", "日本"},
      {"koi8.po", "KOI8-R", "\xf0\xd2\xc9\xd7\xc5\xd4", "Привет"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    writeFileText(
        temp.path() / c.file,
        po("\"Language: de\\n\"\n\"Content-Type: text/plain; charset=" +
               c.charset + "\\n\"\n",
           "msgid \"Size\"\nmsgstr \"" + c.msgstr + "\"\n"));
    RunResult r =
        runKivlang({"build", "-q", c.file, "-o", "t.kivLang"}, temp.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    RunResult json = runKivlang({"dump", "t.kivLang"}, temp.path());
    EXPECT_EQ(nlohmann::json::parse(json.out)["strings"]["Size"]["local"],
              c.utf8);
    // The PO dump is UTF-8 and says so; its other header fields stay.
    RunResult dump =
        runKivlang({"dump", "t.kivLang", "--format", "po"}, temp.path());
    EXPECT_NE(dump.out.find("charset=UTF-8"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("msgstr \"" + c.utf8 + "\""), std::string::npos)
        << dump.out;
  }
  // A byte that is invalid in the declared charset is an error naming the
  // message (libgettextpo's lexer reports it with its line first).
  writeFileText(temp.path() / "bad.po",
                po("\"Language: ja\\n\"\n\"Content-Type: "
                   "text/plain; charset=EUC-JP\\n\"\n",
                   "msgid \"Size\"\nmsgstr \"\xc6\"\n"));
  RunResult r =
      runKivlang({"build", "bad.po", "-o", "t2.kivLang"}, temp.path());
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err.rfind("kivlang: bad.po", 0), 0u) << r.err;
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "t2.kivLang"));
}

}  // namespace
}  // namespace kiv::test
