// SPDX-License-Identifier: MIT
// The conventions a translator expects of a command-line tool, each case
// with its exact output and exit code: --version, an unknown command, the
// build summary and msgfmt's statistics line, "-" for standard input and
// output, and targets that are symbolic links, have their own mode or
// owner, or are no regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "tools/kivlang_runner.h"
#include "tools/po_fixtures.h"

namespace kiv::test {
namespace {

namespace fs = std::filesystem;

// Two translated messages (one with a context), one fuzzy, one
// untranslated, one translated plural.
const std::string kPo =
    poHeader({"Project-Id-Version: notes 1.0", "Language: de", kUtf8,
              "Plural-Forms: nplurals=2; plural=(n != 1);"}) +
    kGermanMessages;

// The three states add up: 3 translated, 1 fuzzy and 1 untranslated make the 5 messages, while the
// plural is counted a second time, being one of the 3 translated. The text names the target, so
// only a case that writes out.kivLang can expect it.
const char kSummary[] =
    "kivlang: wrote out.kivLang: 5 messages, 3 translated, 1 fuzzy, "
    "1 untranslated, 1 plural\n";

// Gives each test a fresh directory with a PO source, a JSON source and a language file that the
// tool itself built from the PO source. The tests then reach the same build another way, through
// standard input or output, a link, a FIFO or an existing file, and compare the bytes with
// reference_. Such a comparison shows that the ways agree, not that the bytes are right.
class KivlangConventionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFileText(dir() / "de.po", kPo);
    writeFileText(dir() / "de.json",
                  "{\"tag\": \"de\", \"strings\": {\"File\": \"Datei\"}}");
    // A failed ASSERT ends SetUp(), and GoogleTest then skips the test's body, so no test compares
    // against a reference that was not built.
    ASSERT_EQ(run({"build", "-q", "de.po", "-o", "reference.kivLang"}).exitCode,
              0);
    reference_ = readFileBytes(dir() / "reference.kivLang");
    // An empty reference would let an empty output pass for a correct one.
    ASSERT_FALSE(reference_.empty());
  }
  const fs::path& dir() const { return temp_.path(); }
  RunResult run(const std::vector<std::string>& args) {
    return runKivlang(args, dir(), {"LC_ALL=C"});
  }
  RunResult runWithInput(const std::vector<std::string>& args,
                         const std::string& input) {
    return runKivlangWithInput(args, dir(), dir() / input, {"LC_ALL=C"});
  }

  TempDir temp_;
  Bytes reference_;
};

struct Case {
  const char* what;
  std::vector<std::string> args;
  const char* input;  // a file of the fixture for standard input, or null
  int exitCode;
  // An empty out leaves standard output unchecked, as for the PO dump, whose text is compared
  // after the loop; an empty err does demand silence.
  std::string out;
  std::string err;
};

TEST_F(KivlangConventionsTest, CommandLineTable) {
  const std::string version = std::string("kivlang ") + KIVLANG_VERSION + "\n";
  const std::vector<Case> cases = {
      {"version", {"--version"}, nullptr, 0, version, ""},
      {"unknown command",
       {"bogus", "x"},
       nullptr,
       2,
       "",
       "kivlang: bogus: unknown command (see kivlang --help)\n"},
      {"summary",
       {"build", "de.po", "-o", "out.kivLang"},
       nullptr,
       0,
       "",
       kSummary},
      {"quiet",
       {"build", "-q", "de.po", "-o", "out.kivLang"},
       nullptr,
       0,
       "",
       ""},
      {"statistics",
       {"build", "de.po", "-o", "out.kivLang", "--statistics"},
       nullptr,
       0,
       "",
       std::string(kSummary) + "3 translated messages, 1 fuzzy translation, 1 "
                               "untranslated message.\n"},
      {"quiet statistics",
       {"build", "-q", "--statistics", "de.po", "-o", "out.kivLang"},
       nullptr,
       0,
       "",
       "3 translated messages, 1 fuzzy translation, 1 untranslated message.\n"},
      {"PO from stdin",
       {"build", "-", "-o", "out.kivLang"},
       "de.po",
       0,
       "",
       "kivlang: wrote out.kivLang: 5 messages, 3 translated, 1 fuzzy, "
       "1 untranslated, 1 plural\n"},
      {"JSON from stdin",
       {"build", "-", "-o", "out.kivLang"},
       "de.json",
       0,
       "",
       "kivlang: wrote out.kivLang: 1 message, 1 translated, 0 fuzzy, "
       "0 untranslated, 0 plural\n"},
      {"stdin error names <stdin>",
       {"build", "-", "-o", "out.kivLang"},
       "broken.po",
       2,
       "",
       "kivlang: <stdin>:2: end-of-line within string\n"},
      {"check PO from stdin",
       {"check", "-q", "-"},
       "de.po",
       0,
       "<stdin>: ok, 5 messages\n",
       ""},
      {"check file from stdin",
       {"check", "-"},
       "reference.kivLang",
       0,
       "<stdin>: ok, 6 strings\n",
       ""},
      {"dump to stdout from stdin",
       {"dump", "-", "--format", "po"},
       "reference.kivLang",
       0,
       "",
       ""},
      {"dump of damaged stdin",
       {"dump", "-"},
       "de.po",
       2,
       "",
       "kivlang: <stdin>: not a valid language file (kivlang check tells "
       "why)\n"},
      {"directory target",
       {"build", "-q", "de.po", "-o", "adir"},
       nullptr,
       2,
       "",
       "kivlang: adir: is a directory\n"},
  };
  writeFileText(dir() / "broken.po", "msgid \"a\nmsgstr \"b\"\n");
  fs::create_directories(dir() / "adir");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A file left by the case before would pass for this one's output in the check of `built`
    // below. Removing a missing file is no error.
    fs::remove(dir() / "out.kivLang");
    RunResult r = c.input ? runWithInput(c.args, c.input) : run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (!c.out.empty()) {
      EXPECT_EQ(r.out, c.out);
    }
    EXPECT_EQ(r.err, c.err);
    const bool built = c.exitCode == 0 && c.args[0] == "build";
    EXPECT_EQ(fs::exists(dir() / "out.kivLang"), built);
    // de.json holds one message of its own and so cannot match the reference made from de.po. A
    // null input becomes an empty string first, as std::string must not be built from a null
    // pointer.
    if (built && std::string(c.input ? c.input : "") != "de.json") {
      // A source from standard input builds what the file builds.
      EXPECT_EQ(readFileBytes(dir() / "out.kivLang"), reference_);
    }
  }
  // The PO dump of standard input is the dump of the file.
  RunResult fromFile = run({"dump", "reference.kivLang", "--format", "po"});
  RunResult fromStdin =
      runWithInput({"dump", "-", "--format", "po"}, "reference.kivLang");
  EXPECT_EQ(fromStdin.out, fromFile.out);
  // Two empty dumps would be equal too, so the text of the header entry is looked for as well.
  EXPECT_NE(fromFile.out.find("\"Project-Id-Version: notes 1.0\\n\""),
            std::string::npos);
}

// Holds kivlang's statistics line against the one the installed msgfmt prints for the same file,
// where the table above has it as fixed text. With -q nothing else stands on standard error, so
// the two texts can be compared whole.
TEST_F(KivlangConventionsTest, StatisticsLineIsMsgfmts) {
  if (std::system("msgfmt --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no msgfmt";
  const std::string command =
      "cd '" + dir().string() +
      "' && LC_ALL=C msgfmt --statistics -o /dev/null de.po 2> msgfmt.txt";
  ASSERT_EQ(std::system(command.c_str()), 0);
  RunResult r =
      run({"build", "-q", "--statistics", "de.po", "-o", "out.kivLang"});
  EXPECT_EQ(r.err, readFileText(dir() / "msgfmt.txt"));
}

TEST_F(KivlangConventionsTest, OutputDashIsStandardOutput) {
  RunResult r = run({"build", "-q", "de.po", "-o", "-"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Bytes(r.out.begin(), r.out.end()), reference_);
  EXPECT_FALSE(fs::exists(dir() / "-"));
}

// A tool that wrote a new file and renamed it over the target would turn a link into a plain file.
// So the name must still be a link afterwards, and the new bytes must be in the file at its end.
TEST_F(KivlangConventionsTest, SymbolicLinkTargetIsWrittenThrough) {
  fs::create_directories(dir() / "real");
  writeFileText(dir() / "real" / "app_de.kivLang", "old");
  fs::create_symlink("real/app_de.kivLang", dir() / "link.kivLang");
  fs::create_symlink("link.kivLang", dir() / "chain.kivLang");
  // Its end does not exist yet, but the directory real does, so writing through the link can
  // create new.kivLang there.
  fs::create_symlink("real/new.kivLang", dir() / "dangling.kivLang");
  for (const char* target :
       {"link.kivLang", "chain.kivLang", "dangling.kivLang"}) {
    SCOPED_TRACE(target);
    RunResult r = run({"build", "-q", "de.po", "-o", target});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir() / target));
    EXPECT_EQ(readFileBytes(dir() / target), reference_);
  }
  EXPECT_EQ(readFileBytes(dir() / "real" / "app_de.kivLang"), reference_);
  EXPECT_EQ(readFileBytes(dir() / "real" / "new.kivLang"), reference_);

  // A relative link inside a subdirectory points from that directory.
  fs::create_directories(dir() / "sub");
  writeFileText(dir() / "sub" / "target.kivLang", "old");
  fs::create_symlink("target.kivLang", dir() / "sub" / "inner.kivLang");
  {
    RunResult r = run({"build", "-q", "de.po", "-o", "sub/inner.kivLang"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir() / "sub" / "inner.kivLang"));
    EXPECT_EQ(readFileBytes(dir() / "sub" / "target.kivLang"), reference_);
    // Resolved against the working directory, the link's text target.kivLang would have led here.
    EXPECT_FALSE(fs::exists(dir() / "target.kivLang"));
  }

  // The two links point at each other, so following them never reaches a file; the build must give
  // up and leave the link in place.
  fs::create_symlink("loop2.kivLang", dir() / "loop1.kivLang");
  fs::create_symlink("loop1.kivLang", dir() / "loop2.kivLang");
  RunResult r = run({"build", "-q", "de.po", "-o", "loop1.kivLang"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err,
            "kivlang: loop1.kivLang: too many levels of symbolic links\n");
  EXPECT_TRUE(fs::is_symlink(dir() / "loop1.kivLang"));
}

TEST_F(KivlangConventionsTest, ExistingTargetKeepsItsPermissionsAndOwner) {
  // 0664 is wider than what a new file gets under the common umask 022 (0666 without 022 is 0644),
  // so the mode has to be set explicitly and cannot come from creating the file alone.
  for (const fs::perms mode :
       {fs::perms(0640), fs::perms(0600), fs::perms(0664)}) {
    writeFileText(dir() / "t.kivLang", "old");
    fs::permissions(dir() / "t.kivLang", mode);
    RunResult r = run({"build", "-q", "de.po", "-o", "t.kivLang"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(fs::status(dir() / "t.kivLang").permissions(), mode);
    EXPECT_EQ(readFileBytes(dir() / "t.kivLang"), reference_);
  }
  // The set-user-id, set-group-id and sticky bits are dropped: a language
  // file is data, and new content must not inherit privileges granted to
  // the old.
  const struct {
    // after is before without its highest octal digit: 04755 becomes 0755.
    fs::perms before;
    fs::perms after;
  } special[] = {{fs::perms(04755), fs::perms(0755)},
                 {fs::perms(02640), fs::perms(0640)},
                 {fs::perms(01644), fs::perms(0644)},
                 {fs::perms(07777), fs::perms(0777)}};
  for (const auto& m : special) {
    SCOPED_TRACE(static_cast<int>(m.before));
    writeFileText(dir() / "t.kivLang", "old");
    fs::permissions(dir() / "t.kivLang", m.before);
    // chmod can succeed and yet leave a bit out, as Linux does with set-group-id when an ordinary
    // caller is not in the file's group; the case would then have nothing to drop.
    ASSERT_EQ(fs::status(dir() / "t.kivLang").permissions(), m.before);
    RunResult r = run({"build", "-q", "de.po", "-o", "t.kivLang"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(fs::status(dir() / "t.kivLang").permissions(), m.after);
    EXPECT_EQ(readFileBytes(dir() / "t.kivLang"), reference_);
  }
  if (geteuid() != 0) return;  // only a privileged user can give a file away
  writeFileText(dir() / "owned.kivLang", "old");
  // The tool runs as user 0 here, so a file it made anew would normally belong to 0; a different
  // owner shows whether the old one was carried over.
  ASSERT_EQ(chown((dir() / "owned.kivLang").c_str(), 65534, 65534), 0);
  RunResult r = run({"build", "-q", "de.po", "-o", "owned.kivLang"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  struct stat info;
  ASSERT_EQ(stat((dir() / "owned.kivLang").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
}

TEST_F(KivlangConventionsTest, FifoTargetIsWrittenNotReplaced) {
  const fs::path fifo = dir() / "pipe.kivLang";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO for reading waits for a writer and the other way round, so the reader needs a
  // thread of its own while run() waits for the tool. It reads until the tool has closed its end.
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in),
                    std::istreambuf_iterator<char>());
  });
  RunResult r = run({"build", "-q", "de.po", "-o", "pipe.kivLang"});
  reader.join();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Bytes(received.begin(), received.end()), reference_);
  // A rename over the name would have left a regular file here.
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
}

}  // namespace
}  // namespace kiv::test
