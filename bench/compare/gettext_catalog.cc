// SPDX-License-Identifier: MIT
#include "gettext_catalog.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <fstream>

namespace kiv::bench {
namespace {

// Escapes byte by byte, which leaves UTF-8 intact because the bytes of its multibyte characters
// are never below 0x80. The text a"b followed by a newline becomes "a\"b\n", the newline written
// as two characters.
std::string poQuote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace

// std::system also gives a nonzero value when no shell could be started, so that counts as failure
// too.
bool runCommand(const std::string& commandLine) {
  return std::system(commandLine.c_str()) == 0;
}

std::string shellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    // Inside single quotes the shell takes everything literally except the quote itself, so each
    // one closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    if (c == '\'')
      out += "'\\''";
    else
      out.push_back(c);
  }
  out.push_back('\'');
  return out;
}

std::string writePoFile(const std::filesystem::path& po,
                        const std::vector<PoMessage>& messages) {
  std::ofstream out(po, std::ios::binary);
  out << "msgid \"\"\nmsgstr \"\"\n"
         "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
         "\"Language: de\\n\"\n\n";
  for (const PoMessage& m : messages) {
    out << "msgid " << poQuote(m.id) << "\nmsgstr " << poQuote(m.text)
        << "\n\n";
  }
  if (!out) return "cannot write " + po.string();
  return {};
}

std::string buildMoCatalog(const std::filesystem::path& root,
                           const std::string& domain,
                           const std::vector<PoMessage>& messages) {
  const std::filesystem::path dir = root / "de" / "LC_MESSAGES";
  std::filesystem::create_directories(dir);
  const std::filesystem::path po = root / (domain + ".po");
  // The stream is closed by the time writePoFile returns, so msgfmt does not read a half-flushed
  // file.
  if (std::string problem = writePoFile(po, messages); !problem.empty()) {
    return problem;
  }
  const std::filesystem::path mo = dir / (domain + ".mo");
  if (!runCommand("msgfmt -o " + shellQuote(mo.string()) + " " +
                  shellQuote(po.string()))) {
    return "msgfmt failed on " + po.string();
  }
  // Under the locale de_DE.UTF-8 gettext falls back from de_DE to de, the directory filled above.
  if (bindtextdomain(domain.c_str(), root.string().c_str()) == nullptr) {
    return "bindtextdomain failed";
  }
  return {};
}

std::string selectGermanLocale() {
  // GNU gettext prefers LANGUAGE to the locale's own language, so a leftover value could select
  // another catalog.
  unsetenv("LANGUAGE");
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    return "locale de_DE.UTF-8 is missing (run: localedef -i de_DE -f UTF-8 "
           "de_DE.UTF-8)";
  }
  // Only the messages and the character set matter to dgettext; numbers
  // keep the C form so that the reports stay readable by scripts.
  std::setlocale(LC_NUMERIC, "C");
  return {};
}

}  // namespace kiv::bench
