// SPDX-License-Identifier: MIT
// The catalog sweep: for each compiled gettext catalog (.mo) named on the
// command line, as a translator would meet it:
//   msgunfmt turns it back into a PO file named after its locale
//   (LOCALE.po, so that a catalog without "Language:" still has a tag);
//   msgfmt must accept that PO file, and msgunfmt must have read the
//   catalog without complaint, else the catalog is skipped;
//   kivlang build must turn it into a language file;
//   kivlang check must find an error in the PO file exactly where msgfmt
//   -c does, and none in the language file where msgfmt -c finds none;
//   and for every message, the header included, the library's answer
//   (kivLangMan_getLocalString with the msgid as the fallback) must equal
//   gettext's own (dgettext through glibc, in UTF-8); where the library
//   has the plural export, so must every plural message's answer for a
//   range of counts (kivLangMan_getPluralString against dngettext). A
//   c-format message's <inttypes.h> macros ("%<PRIu64>") stay in the
//   language file as the PO writes them, so the library is asked in that
//   form and its answer compared with the macros expanded as gettext
//   expands them.
// Prints one line per failed catalog, then "sweep: N passed, M failed,
// K skipped, ..." with the numbers of answers compared, and exits 1 when
// any failed.
//
// Usage: kivlang_catalog_sweep KIVLANG CATALOG.mo...
#include <dlfcn.h>
#include <fcntl.h>
#include <gettext-po.h>
#include <iconv.h>
#include <libintl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "c_format_macros.h"
#include "kiv_lang.h"
#include "support/utf_text.h"

namespace {

namespace fs = std::filesystem;

// Runs argv with stdout and stderr into `log`; the exit code, or -1.
int run(const std::vector<std::string>& argv, const fs::path& log) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_RDONLY);
    if (fd < 0 || null < 0) _exit(126);
    dup2(null, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<char*> args;
    for (const std::string& a : argv)
      args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string firstLine(const fs::path& log) {
  std::ifstream in(log);
  std::string line;
  std::getline(in, line);
  return line;
}

void ignoreProblem(int, po_message_t, const char*, size_t, size_t, int,
                   const char*) {}
void ignoreProblem2(int, po_message_t, const char*, size_t, size_t, int,
                    const char*, po_message_t, const char*, size_t, size_t, int,
                    const char*) {}

// Text in a catalog's charset to UTF-8, by glibc's iconv.
class ToUtf8 {
 public:
  explicit ToUtf8(const std::string& charset)
      : cd_(iconv_open("UTF-8", charset.empty() ? "UTF-8" : charset.c_str())) {}
  ~ToUtf8() {
    if (ok()) iconv_close(cd_);
  }
  ToUtf8(const ToUtf8&) = delete;
  ToUtf8& operator=(const ToUtf8&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  bool convert(const std::string& in, std::string& out) {
    out.clear();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> buffer(in.size() * 4 + 16);
    char* from = const_cast<char*>(in.data());
    std::size_t fromLeft = in.size();
    char* to = buffer.data();
    std::size_t toLeft = buffer.size();
    if (iconv(cd_, &from, &fromLeft, &to, &toLeft) ==
            static_cast<std::size_t>(-1) ||
        iconv(cd_, nullptr, nullptr, &to, &toLeft) ==
            static_cast<std::size_t>(-1)) {
      return false;
    }
    out.assign(buffer.data(), static_cast<std::size_t>(to - buffer.data()));
    return true;
  }

 private:
  iconv_t cd_;
};

std::string shown(const std::string& s) {
  std::string out;
  for (char c : s.substr(0, 60)) {
    if (static_cast<unsigned char>(c) < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02x", static_cast<unsigned char>(c));
      out += esc;
    } else {
      out += c;
    }
  }
  return out;
}

// One message, raw (in the catalog's charset). gettext's key and msgids
// have the <inttypes.h> macros of a c-format message expanded, as gettext
// expands them when it loads a catalog; the language file keeps them as
// the PO writes them ("%<PRIu64>"), so the library is asked for those.
struct Message {
  std::string key;  // gettext's lookup key: msgctxt U+0004 msgid
  std::string msgid;
  bool plural = false;
  std::string msgidPlural;
  bool cFormat = false;
  std::string ourKey, ourMsgid, ourMsgidPlural;  // as the PO writes them
};

// The plural lookup, an export of later libraries than the first fifteen:
// looked up at run time as a host that must run with older ones does.
using PluralLookup = const kivChar* (*)(kivLangManHandle, const kivChar*,
                                        std::uint64_t, const kivChar*,
                                        const kivChar*);

PluralLookup pluralLookup() {
  return reinterpret_cast<PluralLookup>(
      dlsym(RTLD_DEFAULT, "kivLangMan_getPluralString"));
}

// The counts each plural message is asked for: every form of the rules
// gettext's catalogs use is reached by some of them.
constexpr std::uint64_t kCounts[] = {0,   1,   2,   3,   4,    5,    6,      7,
                                     10,  11,  12,  19,  20,   21,   22,     25,
                                     100, 101, 102, 111, 1000, 1001, 1000000};

struct Sweep {
  std::string kivlang;
  fs::path work;
  int serial = 0;
  std::size_t passed = 0, failed = 0, skipped = 0, answers = 0;
  std::size_t placeholderWarnings = 0;
  std::size_t pluralAnswers = 0;

  // Returns "" when the catalog passes, "skip: ..." or the fault.
  std::string one(const fs::path& mo) {
    const std::string locale =
        mo.parent_path().parent_path().filename().string();
    const fs::path dir = work / std::to_string(++serial);
    fs::create_directories(dir / "lang");
    const fs::path po = dir / (locale + ".po");
    const fs::path log = dir / "log";
    if (run({"msgunfmt", "-o", po.string(), mo.string()}, log) != 0) {
      return "skip: msgunfmt refuses it: " + firstLine(log);
    }
    if (!fs::exists(po))
      return "skip: msgunfmt writes nothing (no message but the header)";
    // msgunfmt drops what it cannot read (bytes invalid in the charset),
    // so its PO form no longer says what the catalog says.
    // Its warnings (such as on a "\v" escape) lose nothing.
    {
      std::ifstream in(log);
      for (std::string line; std::getline(in, line);) {
        if (line.find("warning:") == std::string::npos) {
          return "skip: msgunfmt loses text: " + line;
        }
      }
    }
    if (run({"msgfmt", "-o", "/dev/null", po.string()}, log) != 0) {
      return "skip: msgfmt refuses its PO form: " + firstLine(log);
    }
    const fs::path file = dir / "lang" / "x.kivLang";
    if (run({kivlang, "build", "-q", po.string(), "-o", file.string()}, log) !=
        0) {
      return "build failed: " + firstLine(log);
    }
    const bool msgfmtChecks =
        run({"msgfmt", "-c", "-o", "/dev/null", po.string()}, log) == 0;
    const int poCheck = run({kivlang, "check", "-q", po.string()}, log);
    if (msgfmtChecks && poCheck != 0) {
      return "check of the PO file failed where msgfmt -c passes: " +
             firstLine(log);
    }
    if (!msgfmtChecks && poCheck != 1) {
      return "check of the PO file passed where msgfmt -c finds an error";
    }
    // A catalog that msgfmt -c refuses (a plural rule that does not parse,
    // say) may make a language file with an error too.
    if (run({kivlang, "check", file.string()}, log) != 0 && msgfmtChecks) {
      return "check of the language file failed where msgfmt -c passes: " +
             firstLine(log);
    }
    {
      // A language file keeps no format flags, so its placeholder findings
      // are guesses: counted, for the report.
      std::ifstream in(log);
      for (std::string line; std::getline(in, line);) {
        if (line.find(": warning") != std::string::npos &&
            line.find("placeholders of") != std::string::npos) {
          ++placeholderWarnings;
          if (std::getenv("KIV_SWEEP_SHOW_WARNINGS"))
            std::cout << "WARN " << line << '\n';
        }
      }
    }
    return compare(mo, po, dir);
  }

  std::string compare(const fs::path& mo, const fs::path& po,
                      const fs::path& dir) {
    // gettext's side: the catalog under a domain of its own, so that no
    // earlier catalog's cache answers.
    const std::string domain = "sweep" + std::to_string(serial);
    const fs::path messages = dir / "locale" / "xx" / "LC_MESSAGES";
    fs::create_directories(messages);
    fs::copy_file(mo, messages / (domain + ".mo"));
    bindtextdomain(domain.c_str(), (dir / "locale").c_str());
    bind_textdomain_codeset(domain.c_str(), "UTF-8");

    const po_xerror_handler handler = {ignoreProblem, ignoreProblem2};
    std::unique_ptr<po_file, void (*)(po_file_t)> file(
        po_file_read(po.c_str(), &handler), po_file_free);
    if (!file) return "cannot read the PO file back";
    std::string charset;
    // The header text is a copy that the caller owns and frees.
    std::unique_ptr<char, decltype(&std::free)> headerCopy(
        const_cast<char*>(po_file_domain_header(file.get(), nullptr)),
        &std::free);
    if (const char* header = headerCopy.get()) {
      if (char* type = po_header_field(header, "Content-Type")) {
        std::string t = type;
        std::free(type);
        const auto at = t.find("charset=");
        if (at != std::string::npos) charset = t.substr(at + 8);
        charset.resize(std::min(charset.size(), charset.find_first_of("; \t")));
      }
    }
    if (charset == "CHARSET") charset = "ASCII";
    ToUtf8 toUtf8(charset);
    if (!toUtf8.ok()) return "iconv does not know " + charset;
    std::vector<Message> all;
    po_message_iterator_t it = po_message_iterator(file.get(), nullptr);
    while (po_message_t m = po_next_message(it)) {
      if (po_message_is_obsolete(m)) continue;
      Message message;
      message.cFormat = po_message_is_format(m, "c-format") != 0;
      auto expanded = [&message](const std::string& raw) {
        return message.cFormat ? kiv::tool::expandCFormatMacros(raw) : raw;
      };
      const char* ctxt = po_message_msgctxt(m);
      const std::string context =
          ctxt ? std::string(ctxt) + '\x04' : std::string();
      message.ourMsgid = po_message_msgid(m);
      message.ourKey = context + message.ourMsgid;
      message.msgid = expanded(message.ourMsgid);
      message.key = context + message.msgid;
      if (const char* plural = po_message_msgid_plural(m)) {
        message.plural = true;
        message.ourMsgidPlural = plural;
        message.msgidPlural = expanded(plural);
      }
      all.push_back(message);
    }
    po_message_iterator_free(it);

    // The library's side: a host over the directory with the one file.
    const std::u16string langDir = kiv::test::fromUtf8((dir / "lang").string());
    kivLangManHandle man = kivLangMan_create(langDir.c_str(), u"", nullptr);
    if (man == nullptr) return "kivLangMan_create failed";
    const PluralLookup plural = pluralLookup();
    std::string fault;
    if (kivLangMan_getLangCount(man) != 1 ||
        kivLangMan_setCurrentLang(man, 0) != 1) {
      fault = "the library does not list or load the file";
    }
    for (const Message& m : all) {
      if (!fault.empty()) break;
      std::string key8, msgid8, ourKey8, ourMsgid8;
      if (!toUtf8.convert(m.key, key8) || !toUtf8.convert(m.msgid, msgid8) ||
          !toUtf8.convert(m.ourKey, ourKey8) ||
          !toUtf8.convert(m.ourMsgid, ourMsgid8)) {
        fault = "iconv cannot convert \"" + shown(m.key) + "\"";
        break;
      }
      // The library's answers with the macros expanded, as gettext's are.
      auto asGettext = [&m](const char16_t* text) {
        const std::string narrow =
            text ? kiv::test::toUtf8(text) : std::string("(null)");
        return m.cFormat ? kiv::tool::expandCFormatMacros(narrow) : narrow;
      };
      const char* answer = dgettext(domain.c_str(), m.key.c_str());
      // gettext answers the very key when it has no translation (its
      // msgid, unconverted); pgettext then gives the msgid.
      const std::string expected = answer == m.key.c_str() ? msgid8 : answer;
      const std::u16string id = kiv::test::fromUtf8(ourKey8),
                           fallback = kiv::test::fromUtf8(ourMsgid8);
      const char16_t* got =
          kivLangMan_getLocalString(man, id.c_str(), fallback.c_str());
      const std::string ours = asGettext(got);
      ++answers;
      if (ours != expected) {
        fault = "\"" + shown(key8) + "\": gettext gives \"" + shown(expected) +
                "\", the library \"" + shown(ours) + "\"";
      }
      if (!m.plural || plural == nullptr || !fault.empty()) continue;
      std::string plural8, ourPlural8;
      if (!toUtf8.convert(m.msgidPlural, plural8) ||
          !toUtf8.convert(m.ourMsgidPlural, ourPlural8)) {
        fault = "iconv cannot convert \"" + shown(m.msgidPlural) + "\"";
        break;
      }
      const std::u16string pluralFallback = kiv::test::fromUtf8(ourPlural8);
      for (const std::uint64_t n : kCounts) {
        const char* form =
            dngettext(domain.c_str(), m.key.c_str(), m.msgidPlural.c_str(),
                      static_cast<unsigned long>(n));
        // Not found: gettext answers one of its own arguments.
        const std::string want = form == m.key.c_str() ? msgid8
                                 : form == m.msgidPlural.c_str()
                                     ? plural8
                                     : std::string(form);
        const char16_t* gotForm = plural(man, id.c_str(), n, fallback.c_str(),
                                         pluralFallback.c_str());
        const std::string oursForm = asGettext(gotForm);
        ++pluralAnswers;
        if (oursForm != want) {
          fault = "\"" + shown(key8) + "\" for " + std::to_string(n) +
                  ": gettext gives \"" + shown(want) + "\", the library \"" +
                  shown(oursForm) + "\"";
          break;
        }
      }
    }
    kivLangMan_destroy(man);
    return fault;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: kivlang_catalog_sweep KIVLANG CATALOG.mo...\n";
    return 2;
  }
  // gettext translates only outside the C locale; LANGUAGE then names the
  // one catalog directory ("xx") each domain has.
  setenv("LANGUAGE", "xx", 1);
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) {
    std::cerr << "kivlang_catalog_sweep: the locale C.UTF-8 is missing\n";
    return 2;
  }
  const char* base = std::getenv("TMPDIR");
  std::string dirPattern =
      std::string(base && *base ? base : "/tmp") + "/kivlang-sweep-XXXXXX";
  if (mkdtemp(dirPattern.data()) == nullptr) {
    std::cerr << "kivlang_catalog_sweep: cannot make a temporary directory\n";
    return 2;
  }
  Sweep sweep;
  sweep.kivlang = argv[1];
  sweep.work = dirPattern;
  for (int i = 2; i < argc; ++i) {
    std::string outcome;
    try {
      outcome = sweep.one(argv[i]);
    } catch (const std::exception& e) {
      outcome = std::string("the sweep itself failed: ") + e.what();
    }
    if (outcome.rfind("skip: ", 0) == 0) {
      ++sweep.skipped;
      std::cout << "SKIP " << argv[i] << ": " << outcome.substr(6) << '\n';
    } else if (!outcome.empty()) {
      ++sweep.failed;
      std::cout << "FAIL " << argv[i] << ": " << outcome << '\n';
    } else {
      ++sweep.passed;
    }
    std::error_code ignored;
    fs::remove_all(sweep.work / std::to_string(sweep.serial), ignored);
  }
  std::error_code ignored;
  fs::remove_all(sweep.work, ignored);
  std::cout << "sweep: " << sweep.passed << " passed, " << sweep.failed
            << " failed, " << sweep.skipped << " skipped, " << sweep.answers
            << " answers compared, " << sweep.placeholderWarnings
            << " placeholder warnings, " << sweep.pluralAnswers
            << " plural answers compared\n";
  return sweep.failed == 0 ? 0 : 1;
}
