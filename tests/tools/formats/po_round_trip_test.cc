// SPDX-License-Identifier: MIT
// A gettext catalog built into a language file must answer every msgid as
// gettext does: the msgstr of a translated message, the msgid itself (the
// host's fallback) for a fuzzy or untranslated one. The expected answers
// are read with libgettextpo here, independently of the tool's reader; the
// answers under test come through the library's exports.
#include <gettext-po.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "kiv_lang.h"
#include "support/temp_dir.h"
#include "support/utf_text.h"
#include "tools/kivlang_runner.h"
#include "tools/po_messages.h"

namespace kiv::test {
namespace {

namespace fs = std::filesystem;

struct Expected {
  std::string key;  // msgctxt EOT msgid, or msgid
  std::string msgid;
  std::string answer;  // what gettext answers
};

// The messages of a PO file with gettext's answers; empty when it cannot be
// read.
std::vector<Expected> expectedAnswers(const fs::path& po) {
  std::vector<Expected> out;
  forEachPoMessage(po, [&](po_message_t m) {
    const char* ctxt = po_message_msgctxt(m);
    const char* id = po_message_msgid(m);
    if (ctxt == nullptr && *id == '\0') return;
    const char* str = po_message_msgid_plural(m)
                          ? po_message_msgstr_plural(m, 0)
                          : po_message_msgstr(m);
    Expected e;
    e.key = gettextKey(ctxt, id);
    e.msgid = id;
    e.answer = (!po_message_is_fuzzy(m) && str && *str) ? str : id;
    out.push_back(std::move(e));
  });
  return out;
}

// Builds `po` into a language directory and compares every message's
// answer; returns the number of messages compared.
std::size_t buildAndCompare(const fs::path& po, const TempDir& temp,
                            const std::string& tag) {
  const std::vector<Expected> expected = expectedAnswers(po);
  fs::create_directories(temp.path() / "lang");
  RunResult r =
      runKivlang({"build", po.string(), "-o", "lang/cat.kivLang", "--tag", tag},
                 temp.path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::u16string dir = widePath(temp.path() / "lang");
  kivLangManHandle h = kivLangMan_create(dir.c_str(), u"", nullptr);
  EXPECT_NE(h, nullptr);
  if (h == nullptr) return 0;
  EXPECT_EQ(kivLangMan_getLangCount(h), 1);
  EXPECT_EQ(kivLangMan_setCurrentLang(h, 0), 1);
  for (const Expected& e : expected) {
    const std::u16string key = fromUtf8(e.key);
    const std::u16string msgid = fromUtf8(e.msgid);
    const kivChar* got =
        kivLangMan_getLocalString(h, key.c_str(), msgid.c_str());
    EXPECT_EQ(toUtf8(got), e.answer) << po << ": " << e.key;
    const kivChar* def = kivLangMan_getDefaultString(h, key.c_str());
    EXPECT_TRUE(def != nullptr && toUtf8(def) == e.msgid)
        << po << ": " << e.key;
  }
  kivLangMan_destroy(h);
  fs::remove_all(temp.path() / "lang");
  return expected.size();
}

TEST(KivlangPoRoundTrip, EveryMessageAnswersAsGettextDoes) {
  TempDir temp;
  writeFileText(
      temp.path() / "cat.po",
      "# comment\n"
      "msgid \"\"\nmsgstr \"\"\n\"Language: fr\\n\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
      "msgid \"plain\"\nmsgstr \"simple\"\n\n"
      "msgctxt \"menu\"\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n\n"
      "msgctxt \"verb\"\nmsgid \"Open\"\nmsgstr \"Ouvre\"\n\n"
      "msgid \"Open\"\nmsgstr \"Ouvert\"\n\n"
      "msgctxt \"\"\nmsgid \"empty context\"\nmsgstr \"contexte vide\"\n\n"
      "#, fuzzy\nmsgid \"fuzzy\"\nmsgstr \"flou\"\n\n"
      "msgid \"untranslated\"\nmsgstr \"\"\n\n"
      "msgid \"one file\"\nmsgid_plural \"%d files\"\n"
      "msgstr[0] \"un fichier\"\nmsgstr[1] \"%d fichiers\"\n\n"
      "msgid \"plural untranslated\"\nmsgid_plural \"plurals\"\n"
      "msgstr[0] \"\"\nmsgstr[1] \"\"\n\n"
      "msgid \"multi\\nline \\\"quoted\\\"\\ttab\"\nmsgstr \"sur "
      "\"\n\"deux\\nlignes\"\n\n"
      "msgid \"non-ASCII ü 日本 😀\"\nmsgstr \"ça va 😀\"\n\n"
      "#~ msgid \"obsolete\"\n#~ msgstr \"obsolète\"\n");
  EXPECT_EQ(buildAndCompare(temp.path() / "cat.po", temp, "fr"), 11u);
}

// A real catalog from this machine, through msgunfmt, and gettext's answers
// read back from it.
TEST(KivlangPoRoundTrip, InstalledCatalogsAnswerAsGettextDoes) {
  const fs::path locale = "/usr/share/locale/de/LC_MESSAGES";
  std::vector<fs::path> catalogs;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(locale, ec)) {
    if (e.path().extension() == ".mo") catalogs.push_back(e.path());
  }
  if (catalogs.empty() ||
      std::system("msgunfmt --version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no installed German catalog or no msgunfmt";
  }
  std::sort(catalogs.begin(), catalogs.end());
  // The largest catalogs exercise table growth (more than 800 records); a
  // few small ones the common case. Five in all keep the test short.
  std::vector<fs::path> chosen;
  std::sort(catalogs.begin(), catalogs.end(),
            [](const fs::path& a, const fs::path& b) {
              return fs::file_size(a) > fs::file_size(b);
            });
  for (std::size_t i = 0; i < catalogs.size() && chosen.size() < 2; ++i)
    chosen.push_back(catalogs[i]);
  for (std::size_t i = catalogs.size(); i-- > 0 && chosen.size() < 5;)
    chosen.push_back(catalogs[i]);
  TempDir temp;
  std::size_t compared = 0;
  for (const fs::path& mo : chosen) {
    SCOPED_TRACE(mo.string());
    const fs::path po = temp.path() / (mo.stem().string() + ".po");
    const std::string command =
        "msgunfmt '" + mo.string() + "' -o '" + po.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) continue;
    // msgunfmt writes the catalog's own charset; only UTF-8 ones are used.
    const std::string text = readFileText(po);
    if (text.find("charset=UTF-8") == std::string::npos) continue;
    compared += buildAndCompare(po, temp, "de");
  }
  if (compared == 0) GTEST_SKIP() << "no usable UTF-8 catalog";
}

}  // namespace
}  // namespace kiv::test
