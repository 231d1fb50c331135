// SPDX-License-Identifier: MIT
// kivlang check on each kind of broken or suspicious file, built byte by
// byte with the fixture builder; and the library's reader must refuse
// every file that check calls broken.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture_builder.h"
#include "support/temp_dir.h"
#include "tools/kivlang_runner.h"

namespace kiv::test {
namespace {

// Builds small language files in memory, writes them to a temporary directory and runs kivlang
// check on them, comparing exit codes and printed findings. langChunk() and table() make the two
// parts a file needs to pass without a warning, so a case can add or spoil one thing at a time.
// Exit code 1 stands for findings, 2 for a file that cannot be opened, a damaged reference or an
// incomplete command line. Some tests also run dump on the same file, to hold check's verdict
// against what the reader accepts. The tests share no state; each makes its own directory.
Chunk langChunk(const std::u16string& tag) {
  return chunk("lang", concat({countedString(tag), countedString(u"Deutsch"),
                               absentString()}));
}

// As the first chunk of a file this puts the header of the "data" chunk at 0x1c and its payload,
// which begins with the record count, at 0x28: 16 bytes of file header and two chunk headers of
// 12.
Chunk table(const std::vector<StringRecord>& records) {
  return nested("STMP", {chunk("data", stringTable(records))});
}

struct Case {
  // Also the file's name, with .kivLang added, which is why expected lines can begin with it.
  const char* name;
  Bytes file;
  // The exit code under --strict, where a warning alone gives 1; the code without it is worked out
  // from the output.
  int exitCode;
  std::vector<std::string> lines;        // each must be in stdout
  std::vector<std::string> absent = {};  // none may be in stdout
};

// Each file goes through the tool four times: check with --strict, plain, with -q, and then dump.
// The first run is held against the table and the others against the runs before them, so a new
// case needs only its --strict result.
TEST(KivlangCheckTest, FindsEachKindOfFault) {
  // Offsets can be worked out by hand. The file header takes 16 bytes, with the content length at
  // byte 8. A chunk header takes 12, with the payload length at its byte 4. A counted string is a
  // 4-byte count, two bytes for each UTF-16 unit and two more at the end. So the "cmnt" chunk of
  // lang-late takes 12 + 4 + 2 + 2 = 20 bytes, and the "lang" chunk after it starts at 16 + 20 =
  // 36. A record takes at least 20 bytes, a number and four string counts, so 5 records need 100.
  const std::vector<Case> cases = {
      {"sound",
       containerFile(
           {langChunk(u"de"),
            chunk("apid", concat({countedString(u"app"), absentString()})),
            chunk("cmnt", countedString(u"c")),
            table({{0, u"File", u"Datei", u"File", std::nullopt},
                   {0, u"n", u"%d von %s", u"%d of %s", std::nullopt}})}),
       0,
       {"sound.kivLang: ok, 2 strings"}},
      {"empty",
       {},
       1,
       {"empty.kivLang: error at byte 0 (0x0): the file has 0 bytes, fewer "
        "than the 16-byte file header"}},
      {"signature",
       containerFile({langChunk(u"de")}, "uresfile"),
       1,
       {"signature.kivLang: error at byte 0 (0x0): the signature is not "
        "\"URESFILE\""}},
      {"content-length",
       containerFile({langChunk(u"de")}, "URESFILE", 500),
       1,
       {"error at byte 8 (0x8): the content length 500 does not fit the "}},
      {"negative-content",
       containerFile({langChunk(u"de")}, "URESFILE", -1),
       1,
       {"error at byte 8 (0x8): the content length -1"}},
      {"chunk-length",
       containerFile({langChunk(u"de").withLength(1000)}),
       1,
       {"error at byte 20 (0x14): the payload length 1000 of the \"lang\" "
        "chunk at 0x10 does not fit its window"}},
      {"negative-chunk",
       containerFile({langChunk(u"de").withLength(-12)}),
       1,
       {"error at byte 20 (0x14): the payload length -12"}},
      {"nested-length",
       containerFile(
           {nested("STMP", {chunk("data", stringTable({})).withLength(999)})}),
       1,
       {"error at byte 32 (0x20): the payload length 999 of the \"data\" chunk "
        "at 0x1c"}},
      {"string-count",
       containerFile({chunk("lang", concat({rawCountedString(1000, u"de")}))}),
       1,
       {"error at byte 28 (0x1c): the language tag string's count 1000 needs "
        "2000 bytes"}},
      {"huge-count",
       containerFile(
           {chunk("cmnt", concat({rawCountedString(0x80000000u, u"x")}))}),
       1,
       {"error at byte 28 (0x1c): the comment string's count 2147483648"}},
      {"record-count",
       containerFile({nested("STMP", {chunk("data", stringTable({}, 5))})}),
       1,
       {"error at byte 40 (0x28): the record count 5 needs at least 100 "
        "bytes"}},
      {"record-cut",
       containerFile({nested(
           "STMP",
           {chunk("data", concat({u32le(1), u32le(0), countedString(u"id"),
                                  rawCountedString(50, u"x"), filler(6)}))})}),
       1,
       {"error at byte 58 (0x3a): the local string's count 50"}},
      // Loads, but is likely wrong.
      {"lang-late",
       containerFile(
           {chunk("cmnt", countedString(u"c")), langChunk(u"de"), table({})}),
       1,
       {"lang-late.kivLang: warning at byte 36 (0x24): the \"lang\" chunk "
        "stands after the \"cmnt\" chunk at 0x10, where the header scan stops: "
        "the file has no language"}},
      {"rsid-first",
       containerFile(
           {chunk("RSID", countedString(u"r")), langChunk(u"de"), table({})}),
       0,
       {"rsid-first.kivLang: ok, 0 strings"}},
      {"no-lang",
       containerFile({table({{0, u"a", u"b", u"a", std::nullopt}})}),
       1,
       {"no-lang.kivLang: warning: there is no \"lang\" chunk: the file has no "
        "language"}},
      {"no-tag",
       containerFile({chunk("lang", concat({absentString(), absentString(),
                                            absentString()})),
                      table({})}),
       1,
       {"warning at byte 28 (0x1c): the \"lang\" chunk holds no language tag"}},
      {"no-table",
       containerFile({langChunk(u"de")}),
       1,
       {"no-table.kivLang: warning: there is no string table"}},
      {"duplicate",
       containerFile(
           {langChunk(u"de"), table({{0, u"a", u"1", u"a", std::nullopt},
                                     {0, u"a", u"2", u"a", std::nullopt}})}),
       1,
       {"the id \"a\" of record 2 was given before by record 1"}},
      {"absent-id",
       containerFile({langChunk(u"de"),
                      table({{0, std::nullopt, u"1", u"a", std::nullopt}})}),
       1,
       {"record 1 has no id: no lookup finds it"}},
      {"placeholders",
       containerFile(
           {langChunk(u"de"),
            table({{0, u"n", u"%s von %d", u"%d of %s", std::nullopt},
                   {0, u"h", u"Hallo {nom}", u"Hello {name}", std::nullopt},
                   {0, u"p", u"%2$d %1$s", u"%s %d", std::nullopt},
                   {0, u"q", u"100 %% {{x}}", u"100 %%", std::nullopt}})}),
       1,
       {"the placeholders of \"n\" differ: local has %1$s %2$d, default has "
        "%1$d %2$s",
        "the placeholders of \"h\" differ: local has {nom}, default has "
        "{name}"},
       {"placeholders of \"p\"", "placeholders of \"q\""}},
      // The formatting engine parses the default and the local string:
      // arguments may move (positions, names), a select's every branch is
      // checked and needs its other, and a local string that does not
      // parse as its default does is reported with the offset.
      {"messages",
       containerFile(
           {langChunk(u"de"),
            table({{0, u"m", u"%2$s: %1$d Dateien", u"%d files in %s",
                    std::nullopt},
                   {0, u"b", u"{dir} hat {n}", u"{n} in {dir}", std::nullopt},
                   {0, u"s",
                    u"{g, select, female {sie hat {n}} other {es hat {n}}}",
                    u"{g, select, other {they have {n}}}", std::nullopt},
                   {0, u"o", u"{g, select, female {sie}}",
                    u"{g, select, other {they}}", std::nullopt},
                   {0, u"t", u"{g, select, female {{x}} other {{n}}}",
                    u"{g, select, other {{n}}}", std::nullopt},
                   {0, u"u", u"%1$d %d", u"%d of %d", std::nullopt},
                   {0, u"l", u"nur %2$s", u"%d in %s", std::nullopt},
                   {0, u"f", u"%2$s %1$.1f", u"%d in %s", std::nullopt},
                   {0, u"w", u"%m %H:%M", u"%H:%M", std::nullopt}})}),
       1,
       {"the local string of \"o\" does not parse as a brace message like "
        "its default: a select without its other branch at offset 0",
        "the placeholders of \"t\" differ",
        "the translation uses argument \"x\", which the source does not",
        "the local string of \"u\" does not parse as a printf message like "
        "its default: numbered and unnumbered conversions together at "
        "offset 5",
        "the translation leaves out argument 1",
        "the translation formats argument 1 as floating point, the source as "
        "an integer"},
       {"\"m\"", "\"b\"", "\"s\"", "\"w\""}},
      {"trailing",
       containerFileFromContent(
           concat({encode(langChunk(u"de")), encode(table({})), filler(5)})),
       1,
       {"5 bytes at the end of a window hold no chunk and are skipped"}},
      // A window that ends in a bare header of length 0 ends in a chunk.
      {"empty-last-chunk",
       containerFile({langChunk(u"de"), table({}), chunk("zzzz")}),
       0,
       {"empty-last-chunk.kivLang: ok, 0 strings"},
       {"hold no chunk"}},
      {"empty-last-rsid",
       containerFile(
           {langChunk(u"de"),
            nested("STMP", {chunk("data", stringTable({})), chunk("RSID")})}),
       1,
       {"error at byte 102 (0x66): the RSID string's count does not fit its "
        "payload"},
       {"hold no chunk"}},
      {"rule-past-forms",
       containerFile({langChunk(u"de"),
                      chunk("plfm", countedString(u"nplurals=2; plural=n;")),
                      table({})}),
       1,
       {"the plural rule gives the form index 2 for n = 2, not below its "
        "nplurals = 2: such counts get form 0"}},
      {"two-tables",
       containerFile({langChunk(u"de"),
                      table({{0, u"a", u"1", u"a", std::nullopt}}),
                      table({{0, u"b", u"2", u"b", std::nullopt}})}),
       1,
       {"2 string tables: only the last one is loaded"}},
      {"outside-data",
       containerFile(
           {langChunk(u"de"), chunk("data", stringTable({})), table({})}),
       1,
       {"a \"data\" chunk outside every \"STMP\" chunk is never loaded"}},
      // Loads, and dumps as JSON, but a PO catalog cannot hold it.
      {"lone-surrogates",
       containerFile(
           {langChunk(u"d\xDC00"
                      u"e"),
            chunk("apid", concat({countedString(u"a\xD800"), absentString()})),
            table(
                {{0, u"k\xDBFF", u"v", std::nullopt, std::nullopt},
                 {0, u"ok", u"\xDC00\xD800", std::nullopt, std::nullopt},
                 {0, u"pair", u"\xD83D\xDE00", std::nullopt, std::nullopt}})}),
       1,
       {"warning at byte 28 (0x1c): the language tag holds the unpaired "
        "surrogate U+DC00, which a PO file cannot hold",
        "the application id holds the unpaired surrogate U+D800, which a PO "
        "file cannot hold",
        "the id \"k\\udbff\" holds the unpaired surrogate U+DBFF, which a PO "
        "file cannot hold",
        "the local string of the id \"ok\" holds the unpaired surrogate "
        "U+DC00, which a PO file cannot hold"},
       {"\"pair\""}},
  };
  TempDir temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string(c.name) + ".kivLang";
    temp.writeFile(name, c.file);
    // With --strict every finding counts; without, warnings are printed
    // but only errors make the exit code 1; with -q they are not printed.
    RunResult r = runKivlang({"check", "--strict", name}, temp.path());
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    for (const std::string& line : c.lines) {
      EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    }
    // These guard against false alarms: in the placeholders case "p" only moves its arguments, and
    // "q" has none, just escaped signs and braces.
    for (const std::string& line : c.absent) {
      EXPECT_EQ(r.out.find(line), std::string::npos) << r.out;
    }
    // An error is told from a warning by the word after the file's name and colon.
    const bool hasError = r.out.find(": error") != std::string::npos;
    RunResult lenient = runKivlang({"check", name}, temp.path());
    EXPECT_EQ(lenient.out, r.out);
    EXPECT_EQ(lenient.exitCode, hasError ? 1 : 0) << lenient.out;
    RunResult quiet = runKivlang({"check", "-q", name}, temp.path());
    EXPECT_EQ(quiet.out.find(": warning"), std::string::npos) << quiet.out;
    EXPECT_EQ(quiet.exitCode, lenient.exitCode);
    // Whatever the library refuses to read, check calls broken. (Check is
    // stricter: a length that overruns its window is a fault even where
    // the library happens not to read past it.)
    const bool broken = r.out.find(": error") != std::string::npos;
    RunResult dump = runKivlang({"dump", name}, temp.path());
    // This check and the one below state the same rule from both ends and differ in what they
    // print on failure. A file that check calls broken may still dump.
    if (dump.exitCode != 0) {
      EXPECT_TRUE(broken) << r.out;
    }
    if (!broken) {
      EXPECT_EQ(dump.exitCode, 0) << dump.err;
    }
  }
}

// As for a PO source, 50 errors and 50 warnings are printed, then how many
// more there are; -q prints the count of all warnings.
TEST(KivlangCheckTest, FindingsBeyondFiftyOfAKindAreCounted) {
  std::vector<StringRecord> records;
  // The length is given because the constructor would otherwise stop at the zero between the two
  // forms: 3 + 1 + 4 = 8.
  const std::u16string twoIds(u"one\0many", 8);
  // 60 of each kind are 10 more than the limit, which gives the 10 in the two closing lines.
  for (int i = 0; i < 60; ++i) {
    // A record without an id (a warning each), and a plural message of one
    // form under a rule of two (an error each).
    records.push_back({0, std::nullopt, u"x", u"x", std::nullopt});
    // The ids must differ, or warnings about duplicates would join the 60: i = 0 gives pA, 25
    // gives pZ, 26 gives pAz and 59 gives pHzz.
    records.push_back(
        {0,
         u"p" + std::u16string(1, u'A' + i % 26) +
             std::u16string(static_cast<std::size_t>(i / 26), u'z'),
         u"one form", twoIds, std::nullopt});
  }
  TempDir temp;
  temp.writeFile("capped.kivLang",
                 containerFile({langChunk(u"de"), table(records)}));
  // Counts the places where `what` stands in `out`. The closing line "10 more warnings not shown"
  // is not among them, because a number stands between its colon and the word.
  auto count = [](const std::string& out, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = out.find(what); at != std::string::npos;
         at = out.find(what, at + 1)) {
      ++n;
    }
    return n;
  };
  RunResult r = runKivlang({"check", "capped.kivLang"}, temp.path());
  // Without --strict the exit code 1 comes from the errors alone.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(count(r.out, ": warning"), 50u) << r.out;
  EXPECT_EQ(count(r.out, ": error"), 50u) << r.out;
  EXPECT_NE(r.out.find("capped.kivLang: 10 more warnings not shown\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("capped.kivLang: 10 more errors not shown\n"),
            std::string::npos)
      << r.out;
  // The first ones found are the ones printed.
  EXPECT_NE(r.out.find("record 1 has no id"), std::string::npos) << r.out;
  // Each round adds two records, so the records without an id have odd numbers, and 101 is the
  // 51st of them, the first past the limit.
  EXPECT_EQ(r.out.find("record 101 has no id"), std::string::npos) << r.out;

  temp.writeFile(
      "warned.kivLang",
      containerFile({langChunk(u"de"),
                     table(std::vector<StringRecord>(
                         60, {0, std::nullopt, u"x", u"x", std::nullopt}))}));
  // With -q the count is given in full, 60 and not the 50 that would be listed, and under --strict
  // it stands in place of the ok line.
  r = runKivlang({"check", "-q", "--strict", "warned.kivLang"}, temp.path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "warned.kivLang: 60 warnings\n");
  // Without --strict the warnings do not count, and with -q they leave no trace in the output.
  r = runKivlang({"check", "-q", "warned.kivLang"}, temp.path());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "warned.kivLang: ok, 60 strings\n");
}

// An unpaired surrogate has no valid UTF-8 form, so a PO dump refuses the file, and check has to
// announce the same fault beforehand.
TEST(KivlangCheckTest, WhatAPoDumpRefusesCheckReportsInTheSameWords) {
  struct PoCase {
    const char* name;
    Bytes file;
    // The part both commands share: dump puts "kivlang: " and the file's name before it, and
    // check's output is only searched for it.
    std::string message;
  };
  const std::vector<PoCase> cases = {
      {"id",
       containerFile({langChunk(u"de"), table({{0, u"a\xD800", u"x",
                                                std::nullopt, std::nullopt}})}),
       "the id \"a\\ud800\" holds the unpaired surrogate U+D800, which a PO "
       "file cannot hold"},
      {"local",
       containerFile({langChunk(u"de"), table({{0, u"menu\x04quit", u"\xDFFF",
                                                std::nullopt, std::nullopt}})}),
       "the local string of the id \"menu\x04quit\" holds the unpaired "
       "surrogate U+DFFF, which a PO file cannot hold"},
      {"tag", containerFile({langChunk(u"\xD800"), table({})}),
       "the language tag holds the unpaired surrogate U+D800, which a PO file "
       "cannot hold"},
  };
  TempDir temp;
  for (const PoCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string(c.name) + ".kivLang";
    temp.writeFile(name, c.file);
    RunResult dump = runKivlang({"dump", name, "--format", "po"}, temp.path());
    EXPECT_EQ(dump.exitCode, 2);
    // The refusal has to come before any output, so that no half-written catalog reaches standard
    // output.
    EXPECT_EQ(dump.out, "");
    EXPECT_EQ(dump.err, "kivlang: " + name + ": " + c.message + "\n");
    // A warning: exit 1 with --strict only.
    RunResult check = runKivlang({"check", "--strict", name}, temp.path());
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_NE(check.out.find(c.message), std::string::npos) << check.out;
    RunResult lenient = runKivlang({"check", name}, temp.path());
    EXPECT_EQ(lenient.exitCode, 0);
    EXPECT_EQ(lenient.out, check.out);
    // The JSON dump holds it all the same.
    EXPECT_EQ(runKivlang({"dump", name}, temp.path()).exitCode, 0);
  }
}

TEST(KivlangCheckTest, ComparesAgainstAReference) {
  TempDir temp;
  temp.writeFile("ref.kivLang",
                 containerFile({langChunk(u"en"),
                                table({{0, u"a", u"A", u"A", std::nullopt},
                                       {0, u"b", u"B", u"B", std::nullopt},
                                       {0, u"c", u"C", u"C", std::nullopt},
                                       {0, u"d", u"D", u"D", std::nullopt}})}));
  // Against the reference, a and c are translated, b is there but has no local string, d is
  // missing and x is extra. So b is neither reported as missing nor counted as translated, and the
  // result is 2 of 4, or 50.0%.
  temp.writeFile(
      "de.kivLang",
      containerFile(
          {langChunk(u"de"), table({{0, u"a", u"1", u"A", std::nullopt},
                                    {0, u"b", std::nullopt, u"B", std::nullopt},
                                    {0, u"c", u"3", u"C", std::nullopt},
                                    {0, u"x", u"9", u"X", std::nullopt}})}));
  // The same ids in the opposite order: records are matched by id, not by place.
  temp.writeFile("full.kivLang",
                 containerFile({langChunk(u"fr"),
                                table({{0, u"d", u"4", u"D", std::nullopt},
                                       {0, u"c", u"3", u"C", std::nullopt},
                                       {0, u"b", u"2", u"B", std::nullopt},
                                       {0, u"a", u"1", u"A", std::nullopt}})}));
  RunResult r = runKivlang({"check", "de.kivLang", "--against", "ref.kivLang"},
                           temp.path());
  // Gaps against the reference make the exit code 1 even without --strict, although the file
  // itself is ok.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out,
            "de.kivLang: ok, 4 strings\n"
            "de.kivLang: missing id \"d\"\n"
            "de.kivLang: extra id \"x\"\n"
            "de.kivLang: 2 of 4 reference ids translated (50.0%)\n");

  r = runKivlang({"check", "full.kivLang", "--against", "ref.kivLang"},
                 temp.path());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out,
            "full.kivLang: ok, 4 strings\n"
            "full.kivLang: 4 of 4 reference ids translated (100.0%)\n");

  // Three bytes cannot hold the 16-byte file header. A damaged reference gives exit code 2, where
  // a damaged file under check gives 1, because there is nothing to compare against.
  temp.writeFile("broken.kivLang", Bytes{1, 2, 3});
  r = runKivlang({"check", "full.kivLang", "--against", "broken.kivLang"},
                 temp.path());
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err,
            "kivlang: broken.kivLang: not a valid language file (kivlang check "
            "tells why)\n");
}

TEST(KivlangCheckTest, UnreadableFilesExitTwoAndTheRestIsStillChecked) {
  TempDir temp;
  temp.writeFile("good.kivLang", containerFile({langChunk(u"de"), table({})}));
  RunResult r =
      runKivlang({"check", "missing.kivLang", "good.kivLang"}, temp.path());
  // The missing file stands first on the command line, so the result for good.kivLang shows that
  // the run went on past the failure. The code stays 2 although the last file is sound.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "kivlang: missing.kivLang: cannot open the file\n");
  EXPECT_EQ(r.out, "good.kivLang: ok, 0 strings\n");

  // An empty list of files is a wrong command line, not a check that passes with nothing to do.
  r = runKivlang({"check"}, temp.path());
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err,
            "kivlang: check: FILE is required (see kivlang check --help)\n");
}

// A FIFO or a directory named as a language file is refused at once. The
// helper thread opens the FIFO's other end whenever a reader waits on it,
// so that a tool that waits is let go (and then fails the test) instead of
// hanging it.
TEST(KivlangCheckTest, SpecialFilesAreRefusedWithoutWaiting) {
  TempDir temp;
  temp.writeFile("good.kivLang", containerFile({langChunk(u"de"), table({})}));
  // The helper thread opens the FIFO from the test's own process, so it needs the directory in the
  // path, while the tool is given the bare name.
  const std::string fifo = (temp.path() / "pipe.kivLang").string();
  // Before the thread starts, a failed ASSERT may simply return. Between the start and the join a
  // return would destroy a joinable std::thread, which terminates the whole program, so the checks
  // in the loop have to be EXPECT.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(temp.path() / "dir.kivLang");
  // Atomic, as this thread sets it while the helper reads it.
  std::atomic<bool> done{false};
  std::thread release([&] {
    while (!done) {
      // With O_NONBLOCK, opening a FIFO for writing fails at once if no reader has it open,
      // instead of waiting for one. When it succeeds, the close gives a waiting reader its end of
      // file.
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
      // After a success the next try comes in 1 ms, in case the tool opens the FIFO again;
      // otherwise the thread sleeps 50 ms between tries.
      std::this_thread::sleep_for(std::chrono::milliseconds(fd >= 0 ? 1 : 50));
    }
  });
  struct Case {
    std::vector<std::string> args;
    std::string err;
    std::string out;
  };
  // In the first case the run goes on to the good file. With the FIFO as the reference nothing is
  // printed for good.kivLang, although that file could be checked by itself.
  const std::vector<Case> cases = {
      {{"check", "pipe.kivLang", "good.kivLang"},
       "kivlang: pipe.kivLang: cannot open the file\n",
       "good.kivLang: ok, 0 strings\n"},
      {{"check", "dir.kivLang"},
       "kivlang: dir.kivLang: cannot open the file\n",
       ""},
      {{"check", "good.kivLang", "--against", "pipe.kivLang"},
       "kivlang: pipe.kivLang: cannot open the file\n",
       ""},
      {{"dump", "pipe.kivLang"},
       "kivlang: pipe.kivLang: cannot open the file\n",
       ""},
      {{"dump", "dir.kivLang"},
       "kivlang: dir.kivLang: cannot open the file\n",
       ""},
  };
  for (const Case& c : cases) {
    // Reads two arguments, so a case needs at least a command and a name.
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    RunResult r = runKivlang(c.args, temp.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, c.out);
  }
  // Must come before the join: the helper loops until it sees this.
  done = true;
  release.join();
}

// A JSON source's messages are held against their sources by the
// formatting engine: the default string where there is one, else the id.
TEST(KivlangCheckTest, ChecksTheMessagesOfAJsonSource) {
  TempDir temp;
  // Of the seven messages four draw a warning. The notes line only moves its arguments, the two
  // forms of "%d file" keep their %d, and "Plain" has no placeholder. The files line moves its
  // arguments too, but gives each the other's type. The id "greeting" has no placeholder, so its
  // warning shows that the default is taken as the source.
  writeFileText(temp.path() / "de.json", R"({"tag": "de", "strings": {
    "Copied %d notes to %s": "%2$s: %1$d Notizen kopiert",
    "Copied %d files to %s": "%2$d: %1$s Dateien",
    "menu\u0004Hello, {name}!": "Hallo, {nom}!",
    "greeting": {"local": "Hallo", "default": "Hi {name}"},
    "{g, select, female {her} other {their}} note":
        "{g, select, female {ihre}} Notiz",
    "%d file": {"local": ["%d Datei", "%d Dateien"],
                "default": ["%d file", "%d files"]},
    "Plain": "Schlicht"}})");
  // In the file's order; a select without "other" is refused where it
  // starts.
  const std::string expected =
      "de.json: warning: the placeholders of \"Copied %d files to %s\" "
      "differ: local has %1$s %2$d, default has %1$d %2$s (the translation "
      "formats argument 1 as text, the source as an integer)\n"
      "de.json: warning: the placeholders of \"menu\x04Hello, {name}!\" "
      "differ: local has {nom}, default has {name} (the translation uses "
      "argument \"nom\", which the source does not)\n"
      "de.json: warning: the placeholders of \"greeting\" differ: local has "
      "none, default has {name} (the translation leaves out argument "
      "\"name\")\n"
      "de.json: warning: the local string of \"{g, select, female {her} "
      "other {their}} note\" does not parse as a brace message like its "
      "default: a select without its other branch at offset 0\n";
  RunResult r = runKivlang({"check", "de.json"}, temp.path());
  // The findings are all warnings, so the exit code is 0, and no ok line follows them.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(runKivlang({"check", "--strict", "de.json"}, temp.path()).exitCode,
            1);

  writeFileText(temp.path() / "fine.json",
                R"({"tag": "de", "strings": {"Copied %d notes to %s":
                    "%2$s: %1$d Notizen kopiert", "Plain": "Schlicht"}})");
  // Moved arguments pass even under --strict. A JSON source is counted in messages, a language
  // file in strings.
  r = runKivlang({"check", "--strict", "fine.json"}, temp.path());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "fine.json: ok, 2 messages\n");

  // A source that does not parse gives exit code 1, like an error in a language file, but its
  // message goes to standard error, unlike the warnings above.
  writeFileText(temp.path() / "broken.json", "{\"tag\": ");
  r = runKivlang({"check", "broken.json"}, temp.path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("broken.json: not valid JSON"), std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace kiv::test
