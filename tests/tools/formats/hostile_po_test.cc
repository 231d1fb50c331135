// SPDX-License-Identifier: MIT
// Hostile PO sources through build and check: binary junk, NUL bytes, lying
// or absurd charsets, a header of nothing but noise, very long lines, a
// flood of errors. Each ends in clear lines on stderr or stdout with the
// documented exit code, leaves no target and no temporary file behind, and
// never crashes (the sanitized build runs the same table).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tools/kivlang_runner.h"

namespace kiv::test {
namespace {

namespace fs = std::filesystem;

struct Hostile {
  const char* name;
  std::string text;
  int buildExit;  // 0 when the source is usable despite its oddity
  int checkExit;
};

std::string header(const std::string& charset) {
  return "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\"Content-Type: "
         "text/plain; charset=" +
         charset + "\\n\"\n\n";
}

// A message with a NUL byte inside its msgid.
const char kNul[] = "msgid \"a\0b\"\nmsgstr \"c\"\n";

TEST(KivlangHostilePoTest, EndsInClearErrors) {
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) & 0xff);
  std::string flood;
  for (int i = 0; i < 5000; ++i) flood += "msgid \"x\nmsgstr \"y\"\n";
  const std::vector<Hostile> cases = {
      {"junk.po", junk, 2, 1},
      // gettext's parser ends a string at a NUL byte, and msgfmt builds
      // the message so cut; so does kivlang.
      {"nul.po", header("UTF-8") + std::string(kNul, sizeof kNul - 1), 0, 0},
      {"empty.po", "", 2, 0},  // no messages, no tag: build needs --tag
      {"charset-garbage.po", header("\x01\x02\xff\xfe"), 2, 1},
      // iconv would read a name of nothing but such bytes as the locale's.
      {"charset-control.po", header("\x01\x02"), 2, 1},
      {"charset-long.po", header(std::string(10000, 'A')), 2, 1},
      {"utf16-declared.po", header("UTF-16") + "msgid \"a\"\nmsgstr \"b\"\n", 2,
       1},
      {"invalid-utf8.po",
       header("UTF-8") + "msgid \"a\"\nmsgstr \"\xc3\x28\"\n", 2, 1},
      {"long-line.po",
       header("UTF-8") + "msgid \"" + std::string(1 << 20, 'a') +
           "\"\nmsgstr \"b\"\n",
       0, 0},
      {"flood.po", header("UTF-8") + flood, 2, 1},
      {"noise-header.po",
       "msgid \"\"\nmsgstr \"\\n\\n:::\\n\\t\\n\"\n\nmsgid \"a\"\nmsgstr "
       "\"b\"\n",
       2, 0},
      {"language-noise.po",
       "msgid \"\"\nmsgstr \"Language: ../..//@@__\\n\"\n\nmsgid \"a\"\nmsgstr "
       "\"b\"\n",
       0, 0},
  };
  TempDir temp;
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    writeFileText(temp.path() / c.name, c.text);
    RunResult build =
        runKivlang({"build", "-q", c.name, "-o", "out.kivLang"}, temp.path());
    EXPECT_EQ(build.exitCode, c.buildExit) << build.err.substr(0, 300);
    EXPECT_EQ(fs::exists(temp.path() / "out.kivLang"), c.buildExit == 0);
    if (c.buildExit != 0) {
      EXPECT_EQ(build.err.rfind("kivlang: ", 0), 0u)
          << build.err.substr(0, 300);
      // At most the error limit and the line that counts the rest.
      EXPECT_LE(std::count(build.err.begin(), build.err.end(), '\n'), 51);
    }
    fs::remove(temp.path() / "out.kivLang");
    RunResult check = runKivlang({"check", "-q", c.name}, temp.path());
    EXPECT_EQ(check.exitCode, c.checkExit)
        << check.out.substr(0, 300) << check.err;
    EXPECT_LE(std::count(check.out.begin(), check.out.end(), '\n'), 52);
  }
  // Nothing but the sources is left.
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(temp.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, cases.size());
}

}  // namespace
}  // namespace kiv::test
