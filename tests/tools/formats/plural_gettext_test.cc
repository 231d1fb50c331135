// SPDX-License-Identifier: MIT
// Plural forms against gettext itself (glibc's dcngettext): the machine's
// real catalogs, turned into language files by msgunfmt and the tool, must
// answer every plural message for every count as gettext answers from the
// original .mo; and the plural rule must choose the form gettext chooses for
// every distinct Plural-Forms the machine's catalogs hold.
#include <gettext-po.h>
#include <gtest/gtest.h>
#include <libintl.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kiv_lang.h"
#include "resfile/plural_rule.h"
#include "support/temp_dir.h"
#include "support/utf_text.h"
#include "tools/kivlang_runner.h"
#include "tools/po_messages.h"

// glibc's catalog cache counter: bumped, it makes gettext look at LANGUAGE
// again.
extern "C" int _nl_msg_cat_cntr;

namespace kiv::test {
namespace {

namespace fs = std::filesystem;

const fs::path kLocaleDir = "/usr/share/locale";

// Selects gettext's language: a locale that exists (C.UTF-8 is always
// there, and is not "C", so LANGUAGE counts) and LANGUAGE itself.
void useGettextLanguage(const std::string& language) {
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  ASSERT_EQ(setenv("LANGUAGE", language.c_str(), 1), 0);
  ++_nl_msg_cat_cntr;
}

struct PluralMessage {
  std::string key;  // msgctxt EOT msgid, or msgid: gettext's lookup key
  std::string plural;
};

// The plural messages of a PO file, read with libgettextpo.
std::vector<PluralMessage> pluralMessages(const fs::path& po) {
  std::vector<PluralMessage> out;
  forEachPoMessage(po, [&](po_message_t m) {
    const char* plural = po_message_msgid_plural(m);
    if (plural == nullptr) return;
    const char* id = po_message_msgid(m);
    // A system-dependent format ("%<PRIuMAX>") is keyed in the .mo by its
    // expansion on this system ("%ju"), not by the text msgunfmt shows:
    // gettext cannot be asked for it by that text.
    if (std::string(id).find("%<") != std::string::npos) return;
    out.push_back({gettextKey(po_message_msgctxt(m), id), plural});
  });
  return out;
}

std::vector<std::uint64_t> countsToCompare() {
  std::vector<std::uint64_t> counts;
  for (std::uint64_t n = 0; n <= 1000; ++n) counts.push_back(n);
  counts.push_back(std::uint64_t{1} << 31);
  counts.push_back((std::uint64_t{1} << 32) + 1);
  counts.push_back((std::uint64_t{1} << 63) + 5);
  counts.push_back(UINT64_MAX);
  return counts;
}

TEST(PluralGettext, RealCatalogsAnswerEveryCountAsDcngettext) {
  static_assert(sizeof(unsigned long) == 8, "counts beyond 32 bits need it");
  if (std::system("msgunfmt --version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no msgunfmt";
  }
  // One to six forms: ja 1, de and fr 2 (n != 1 and n > 1), ru, pl and cs
  // 3, sl and he 4, ga 5, ar 6.
  const std::vector<std::string> languages = {"ja", "de", "fr", "ru", "pl",
                                              "cs", "sl", "he", "ga", "ar"};
  // Every one of these domains that has plural messages in the language
  // and is stored in UTF-8.
  const std::vector<std::string> domains = {
      "glib20", "coreutils", "tar",  "dpkg",      "apt",           "gnupg2",
      "gtk30",  "Linux-PAM", "wget", "findutils", "gettext-tools", "bash"};
  TempDir temp;
  struct Catalog {
    std::string domain, language;
    std::vector<PluralMessage> messages;
  };
  std::vector<Catalog> catalogs;
  std::set<std::string> languagesSeen;
  for (const std::string& domain : domains) {
    fs::create_directories(temp.path() / domain);
    for (const std::string& language : languages) {
      const fs::path mo =
          kLocaleDir / language / "LC_MESSAGES" / (domain + ".mo");
      if (!fs::exists(mo)) continue;
      const fs::path po = temp.path() / (domain + "_" + language + ".po");
      const std::string command =
          "msgunfmt '" + mo.string() + "' -o '" + po.string() + "' 2>/dev/null";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      if (readFileText(po).find("charset=UTF-8") == std::string::npos) continue;
      std::vector<PluralMessage> list = pluralMessages(po);
      if (list.empty()) continue;
      const RunResult r = runKivlang(
          {"build", po.string(), "-o", domain + "/cat_" + language + ".kivLang",
           "--tag", language},
          temp.path());
      ASSERT_EQ(r.exitCode, 0) << mo << ": " << r.err;
      catalogs.push_back({domain, language, std::move(list)});
      languagesSeen.insert(language);
    }
    bindtextdomain(domain.c_str(), kLocaleDir.c_str());
    bind_textdomain_codeset(domain.c_str(), "UTF-8");
  }
  if (languagesSeen.size() < 6) GTEST_SKIP() << "too few installed catalogs";

  const std::vector<std::uint64_t> counts = countsToCompare();
  std::set<std::size_t> formCounts;
  std::size_t compared = 0;
  for (const Catalog& c : catalogs) {
    SCOPED_TRACE(c.language + " " + c.domain);
    const std::u16string dir = widePath(temp.path() / c.domain);
    kivLangManHandle h = kivLangMan_create(dir.c_str(), u"cat_", nullptr);
    ASSERT_NE(h, nullptr);
    const std::u16string tag = fromUtf8(c.language);
    const int32_t index = kivLangMan_findLangWithMatchingID(h, tag.c_str());
    ASSERT_GE(index, 0);
    ASSERT_EQ(kivLangMan_setCurrentLang(h, index), 1);
    useGettextLanguage(c.language);
    std::set<std::string> distinct;
    for (const PluralMessage& m : c.messages) {
      const std::u16string key = fromUtf8(m.key);
      const std::u16string plural = fromUtf8(m.plural);
      for (std::uint64_t n : counts) {
        const char* expected = dcngettext(c.domain.c_str(), m.key.c_str(),
                                          m.plural.c_str(), n, LC_MESSAGES);
        const kivChar* got = kivLangMan_getPluralString(
            h, key.c_str(), n, key.c_str(), plural.c_str());
        ASSERT_EQ(toUtf8(got), expected) << m.key << " n=" << n;
        distinct.insert(expected);
        ++compared;
      }
    }
    // The forms told apart show that the rule, not form 0, chose them.
    formCounts.insert(distinct.size());
    kivLangMan_destroy(h);
  }
  EXPECT_GT(compared, 100000u);
  EXPECT_GT(formCounts.size(), 3u);
}

// The value of the header's Plural-Forms field in a .mo file (the
// translation of the empty msgid), or empty.
std::string moPluralForms(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)),
                    std::istreambuf_iterator<char>());
  auto u32 = [&](std::size_t at) -> std::uint32_t {
    if (at + 4 > bytes.size()) return 0;
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1]))
               << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2]))
               << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]))
               << 24;
  };
  if (u32(0) != 0x950412deu) return {};  // little-endian .mo only
  const std::uint32_t count = u32(8), originals = u32(12),
                      translations = u32(16);
  for (std::uint32_t i = 0; i < count && i < 4; ++i) {
    if (u32(originals + 8 * i) != 0) continue;
    const std::uint32_t length = u32(translations + 8 * i);
    const std::uint32_t offset = u32(translations + 8 * i + 4);
    if (std::uint64_t{offset} + length > bytes.size()) return {};
    const std::string header = bytes.substr(offset, length);
    const auto at = header.find("Plural-Forms:");
    if (at == std::string::npos) return {};
    std::string value = header.substr(at + 13, header.find('\n', at) - at - 13);
    value.erase(0, value.find_first_not_of(' '));
    return value;
  }
  return {};
}

void appendU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A .mo file with the rule and one plural message "x"/"xs" whose form k is
// the text of k.
void writeRuleCatalog(const fs::path& path, const std::string& rule,
                      std::uint32_t forms) {
  const std::string header =
      "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: " + rule + "\n";
  const std::string original = std::string("x\0xs", 4);
  std::string translation;
  for (std::uint32_t k = 0; k < forms; ++k) {
    if (k > 0) translation += '\0';
    translation += std::to_string(k);
  }
  std::string out;
  const std::uint32_t tables = 28, strings = tables + 32;
  appendU32(out, 0x950412deu);
  appendU32(out, 0);
  appendU32(out, 2);
  appendU32(out, tables);
  appendU32(out, tables + 16);
  appendU32(out, 0);
  appendU32(out, 0);
  const std::uint32_t o1 = strings + 1;
  const std::uint32_t t0 = o1 + static_cast<std::uint32_t>(original.size()) + 1;
  const std::uint32_t t1 = t0 + static_cast<std::uint32_t>(header.size()) + 1;
  appendU32(out, 0);
  appendU32(out, strings);
  appendU32(out, static_cast<std::uint32_t>(original.size()));
  appendU32(out, o1);
  appendU32(out, static_cast<std::uint32_t>(header.size()));
  appendU32(out, t0);
  appendU32(out, static_cast<std::uint32_t>(translation.size()));
  appendU32(out, t1);
  out += '\0';
  out += original + '\0';
  out += header + '\0';
  out += translation + '\0';
  std::ofstream(path, std::ios::binary) << out;
}

TEST(PluralGettext, EveryInstalledRuleChoosesAsGettext) {
  std::set<std::string> rules;
  std::error_code ec;
  for (const auto& language : fs::directory_iterator(kLocaleDir, ec)) {
    std::error_code inner;
    for (const auto& file :
         fs::directory_iterator(language.path() / "LC_MESSAGES", inner)) {
      if (file.path().extension() != ".mo") continue;
      const std::string rule = moPluralForms(file.path());
      if (!rule.empty()) rules.insert(rule);
    }
  }
  if (rules.size() < 5) GTEST_SKIP() << "too few installed catalogs";

  TempDir temp;
  const fs::path messagesDir = temp.path() / "xx" / "LC_MESSAGES";
  fs::create_directories(messagesDir);
  useGettextLanguage("xx");
  int number = 0;
  for (const std::string& text : rules) {
    SCOPED_TRACE(text);
    // A text the rule rejects (some catalogs carry a broken header) must
    // be one gettext rejects too: both then use n != 1 with two forms.
    PluralRule rule;
    rule.parse(text.data(), text.size());
    const std::string domain = "rule" + std::to_string(number++);
    writeRuleCatalog(messagesDir / (domain + ".mo"), text, rule.formCount());
    bindtextdomain(domain.c_str(), temp.path().c_str());
    for (unsigned long n = 0; n <= 10000; ++n) {
      const char* form = dngettext(domain.c_str(), "x", "xs", n);
      ASSERT_TRUE(std::string(form) != "x" && std::string(form) != "xs")
          << "gettext did not load " << domain;
      ASSERT_EQ(std::to_string(rule.evaluate(n)), form) << "n=" << n;
    }
  }
}

// Rules whose index reaches past their nplurals, and messages with more or
// fewer forms than nplurals: built from PO by the tool, every count answers
// as gettext answers from a catalog with the same forms.
TEST(PluralGettext, IndicesPastTheRuleOrTheFormsAnswerAsGettext) {
  const struct {
    const char* rule;
    std::uint32_t forms;  // msgstr[0] to msgstr[forms - 1]: "0", "1", ...
  } cases[] = {
      {"nplurals=2; plural=n;", 2},    {"nplurals=2; plural=n-1;", 2},
      {"nplurals=2; plural=n%3;", 3},  {"nplurals=3; plural=n%3;", 2},
      {"nplurals=3; plural=n%3;", 1},  {"nplurals=1; plural=n;", 1},
      {"nplurals=2; plural=n!=1;", 1},
  };
  TempDir temp;
  const fs::path messagesDir = temp.path() / "xx" / "LC_MESSAGES";
  fs::create_directories(messagesDir);
  useGettextLanguage("xx");
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + " forms=" + std::to_string(c.forms));
    const std::string domain = "past" + std::to_string(number++);
    writeRuleCatalog(messagesDir / (domain + ".mo"), c.rule, c.forms);
    bindtextdomain(domain.c_str(), temp.path().c_str());
    std::string po =
        "msgid \"\"\nmsgstr \"\"\n"
        "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
        "\"Plural-Forms: " +
        std::string(c.rule) + "\\n\"\n\nmsgid \"x\"\nmsgid_plural \"xs\"\n";
    for (std::uint32_t k = 0; k < c.forms; ++k) {
      po += "msgstr[" + std::to_string(k) + "] \"" + std::to_string(k) + "\"\n";
    }
    const fs::path dir = temp.path() / domain;
    fs::create_directories(dir);
    std::ofstream(dir / "src.po", std::ios::binary) << po;
    const RunResult r = runKivlang(
        {"build", "-q", "src.po", "-o", "cat_xx.kivLang", "--tag", "xx"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::u16string wide = widePath(dir);
    kivLangManHandle h = kivLangMan_create(wide.c_str(), u"cat_", nullptr);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(kivLangMan_setCurrentLang(h, 0), 1);
    std::vector<std::uint64_t> counts = countsToCompare();
    counts.resize(40);
    counts.push_back(UINT64_MAX);
    for (const std::uint64_t n : counts) {
      const char* expected = dngettext(domain.c_str(), "x", "xs", n);
      ASSERT_TRUE(std::string(expected) != "x" && std::string(expected) != "xs")
          << "gettext did not load " << domain;
      EXPECT_EQ(toUtf8(kivLangMan_getPluralString(h, u"x", n, u"x", u"xs")),
                expected)
          << "n=" << n;
    }
    kivLangMan_destroy(h);
  }
}

}  // namespace
}  // namespace kiv::test
