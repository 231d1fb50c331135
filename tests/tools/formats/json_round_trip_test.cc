// SPDX-License-Identifier: MIT
// JSON dump and build are inverse: a language file dumped and built again
// is the same file, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fixture_builder.h"
#include "support/temp_dir.h"
#include "tools/kivlang_runner.h"

namespace kiv::test {
namespace {

namespace fs = std::filesystem;

// Dumps `name`, builds the dump and compares; returns the dump.
std::string expectRoundTrip(const TempDir& temp, const std::string& name) {
  // Both work files have fixed names in the caller's directory and are overwritten on each call,
  // so `name` must be neither dump.json nor again.kivLang.
  RunResult dump = runKivlang({"dump", name}, temp.path());
  EXPECT_EQ(dump.exitCode, 0) << dump.err;
  writeFileText(temp.path() / "dump.json", dump.out);
  RunResult build =
      runKivlang({"build", "dump.json", "-o", "again.kivLang"}, temp.path());
  // EXPECT lets the later steps run after a failure. The exit code matters here because a failed
  // build could leave an again.kivLang from an earlier call in the same directory, and the
  // comparison below would then read that one.
  EXPECT_EQ(build.exitCode, 0) << build.err;
  // Bytes are compared as well as dumps, since two files could differ and still dump to the same
  // text.
  EXPECT_EQ(readFileBytes(temp.path() / "again.kivLang"),
            readFileBytes(temp.path() / name));
  // When the bytes are equal, this dump differs from the first just in the name of its input, so
  // it shows that the text does not depend on the file name.
  RunResult second = runKivlang({"dump", "again.kivLang"}, temp.path());
  EXPECT_EQ(second.out, dump.out);
  return dump.out;
}

// Each container is assembled in memory, written out and sent through expectRoundTrip. The rows
// cover what a text form can easily lose: absent against empty strings, repeated or missing ids,
// unpaired surrogates, NULs inside strings, and containers with few or no chunks.
TEST(KivlangJsonRoundTrip, FilesOfEveryShapeComeBackByteForByte) {
  // A string table row holds value, id, local, default and one further text; std::nullopt means
  // absent and must not come back as u"". Strings with NULs state their length, as the constructor
  // would otherwise stop at the first NUL: u"f0\0f1\0f2" is 2+1+2+1+2 = 8 units. u"a\xD800" and
  // u"b" are separate literals because the hex escape would otherwise take the b as a digit. In
  // u"\xDBFF\xDBFF\xDFFF" the first unit stands alone and the other two form a pair.
  const std::vector<std::pair<const char*, Bytes>> files = {
      {"short-form",
       containerFile(
           {chunk("lang",
                  concat({countedString(u"de-ch"), countedString(u"Deutsch"),
                          countedString(u"")})),
            chunk("apid",
                  concat({countedString(u"app"), countedString(u"extra")})),
            chunk("cmnt", countedString(u"a comment")),
            nested(
                "STMP",
                {chunk("data",
                       stringTable(
                           {{0, u"plain", u"text", std::nullopt, std::nullopt},
                            {7, u"all", u"local", u"default", u"extra"},
                            {0xFFFFFFFFu, u"ctx\x04id", std::nullopt, u"", u""},
                            {0, u"", u"", std::nullopt, std::nullopt},
                            {0, u"😀 ü", u"\u0627\u0644", u"x",
                             std::nullopt}}))})})},
      {"tables-form",
       containerFile(
           {chunk("lang",
                  concat({absentString(), absentString(), absentString()})),
            chunk("apid", concat({absentString(), absentString()})),
            chunk("cmnt", absentString()),
            nested("STMP",
                   {chunk("RSID", countedString(u"first")),
                    chunk("lang", concat({countedString(u"en"), absentString(),
                                          countedString(u"x")})),
                    chunk("data",
                          stringTable({{1, u"dup", u"1", u"d", std::nullopt},
                                       {2, u"dup", u"2", u"d", std::nullopt},
                                       {3, std::nullopt, u"no id", std::nullopt,
                                        std::nullopt}}))}),
            nested("STMP", {chunk("RSID", absentString())}),
            nested("STMP", {chunk("data", stringTable({}))})})},
      {"lone-surrogates",
       containerFile(
           {chunk("lang", concat({countedString(u"x\xD800"),
                                  countedString(u"\xDC00"), absentString()})),
            chunk("cmnt", countedString(u"\xDBFF\xDBFF\xDFFF")),
            nested("STMP",
                   {chunk("data",
                          stringTable({{0, u"\xDFFF",
                                        u"a\xD800"
                                        u"b",
                                        u"\xFDD0\xE000", u"\xFDD0"},
                                       {0, u"\xFDD0\xE7FF", u"\xDC00\xD800",
                                        std::nullopt, std::nullopt},
                                       {0, u"pair", u"\xD83D\xDE00",
                                        std::nullopt, std::nullopt}}))})})},
      {"lone-surrogates-tables",
       containerFile({nested(
           "STMP",
           {chunk("RSID", countedString(u"\xD800")),
            chunk("data",
                  stringTable({{0, u"\xD800", u"1", std::nullopt, std::nullopt},
                               {0, u"\xD800", u"\xDC00", std::nullopt,
                                std::nullopt}}))})})},
      {"plural-short-form",
       containerFile(
           {chunk("lang", concat({countedString(u"ar"), absentString(),
                                  absentString()})),
            chunk("plfm", countedString(u"nplurals=3; plural=n%3;")),
            nested(
                "STMP",
                {chunk("data",
                       stringTable(
                           {{0, u"files", std::u16string(u"f0\0f1\0f2", 8),
                             std::u16string(u"%d file\0%d files", 16),
                             std::nullopt},
                            // An empty form, an untranslated plural, a single
                            // form.
                            {0, u"empty", std::u16string(u"\0\0x", 3),
                             std::u16string(u"a\0b", 3), std::nullopt},
                            {0, u"untranslated", std::nullopt,
                             std::u16string(u"a\0b", 3), std::nullopt},
                            {0, u"one", u"only", std::u16string(u"a\0b", 3),
                             u"extra"},
                            {0, u"plain", std::u16string(u"zero\0inside", 11),
                             u"d", std::nullopt}}))})})},
      {"plural-tables-form",
       containerFile(
           {chunk("plfm", absentString()),
            nested(
                "STMP",
                {chunk("data",
                       stringTable(
                           {{1, u"dup", std::u16string(u"a\0b", 3),
                             std::u16string(u"x\0y", 3), std::nullopt},
                            {2, u"dup", std::u16string(u"c\0d", 3),
                             std::u16string(u"x\0y", 3), std::nullopt}}))})})},
      {"header-only",
       containerFile({chunk(
           "lang", concat({countedString(u"ja"), countedString(u"日本語"),
                           absentString()}))})},
      {"no-chunks", containerFile({})},
  };
  // One directory serves all rows; their names differ, so no source file overwrites another.
  TempDir temp;
  for (const auto& [name, bytes] : files) {
    // Names the row in a failure message, since the checks themselves sit in the shared helper.
    SCOPED_TRACE(name);
    temp.writeFile(std::string(name) + ".kivLang", bytes);
    expectRoundTrip(temp, std::string(name) + ".kivLang");
  }
}

// Pins the exact text, which a round trip alone cannot do: dump and build could agree on another
// layout and still be inverse.
TEST(KivlangJsonRoundTrip, TheDumpUsesTheDocumentedForms) {
  TempDir temp;
  // Row "a" has value 0 and just a local text; row "b" has value 5 and a default but no local.
  // Together they call for both ways of writing a message.
  temp.writeFile(
      "f.kivLang",
      containerFile(
          {chunk("lang", concat({countedString(u"de"),
                                 countedString(u"Deutsch"), absentString()})),
           nested("STMP",
                  {chunk("data", stringTable({{0, u"a", u"A", std::nullopt,
                                               std::nullopt},
                                              {5, u"b", std::nullopt, u"B",
                                               std::nullopt}}))})}));
  // Row "a" becomes a bare string, while "b" needs an object: its absent local is written as null
  // and its value 5 is kept. The absent third string of the lang chunk also becomes null, but the
  // absent last text of "b" gets no line at all.
  EXPECT_EQ(expectRoundTrip(temp, "f.kivLang"),
            "{\n"
            "  \"tag\": \"de\",\n"
            "  \"nativeLang\": \"Deutsch\",\n"
            "  \"nativeSubLang\": null,\n"
            "  \"strings\": {\n"
            "    \"a\": \"A\",\n"
            "    \"b\": {\n"
            "      \"local\": null,\n"
            "      \"default\": \"B\",\n"
            "      \"value\": 5\n"
            "    }\n"
            "  }\n"
            "}\n");
}

// In the file a plural text is one string whose forms are parted by NUL; the dump must split it
// into a list, and the build must join it again.
TEST(KivlangJsonRoundTrip, PluralMessagesDumpAsListsOfForms) {
  TempDir temp;
  // The lengths count the NUL: u"un\0des" is 2+1+3 = 6 units and u"file\0files" is 4+1+5 = 10. The
  // container has no lang chunk, so the expected text has no tag or native names.
  temp.writeFile(
      "p.kivLang",
      containerFile(
          {chunk("plfm", countedString(u"nplurals=2; plural=(n > 1);")),
           nested(
               "STMP",
               {chunk("data",
                      stringTable(
                          {{0, u"files", std::u16string(u"un\0des", 6),
                            std::u16string(u"file\0files", 10), std::nullopt},
                           {0, u"fuzzy", std::nullopt,
                            std::u16string(u"a\0b", 3), std::nullopt}}))})}));
  // The absent local of "fuzzy" is null, not an empty list, although its default has two forms.
  // Both rows have value 0 and so get no "value" line.
  EXPECT_EQ(
      expectRoundTrip(temp, "p.kivLang"),
      "{\n"
      "  \"pluralForms\": \"nplurals=2; plural=(n > 1);\",\n"
      "  \"strings\": {\n"
      "    \"files\": {\n"
      "      \"local\": [\n        \"un\",\n        \"des\"\n      ],\n"
      "      \"default\": [\n        \"file\",\n        \"files\"\n      ]\n"
      "    },\n"
      "    \"fuzzy\": {\n"
      "      \"local\": null,\n"
      "      \"default\": [\n        \"a\",\n        \"b\"\n      ]\n"
      "    }\n"
      "  }\n"
      "}\n");
}

TEST(KivlangJsonRoundTrip, TheExampleLanguagesComeBackByteForByte) {
  const fs::path examples = KIV_EXAMPLES_LANG_DIR;
  TempDir temp;
  int seen = 0;
  for (const auto& e : fs::directory_iterator(examples)) {
    if (e.path().extension() != ".kivLang") continue;
    SCOPED_TRACE(e.path().string());
    // Each example is copied to the same name, so without overwrite_existing the second copy would
    // fail. Working on a copy also keeps dump.json and again.kivLang out of the examples
    // directory.
    fs::copy_file(e.path(), temp.path() / "example.kivLang",
                  fs::copy_options::overwrite_existing);
    expectRoundTrip(temp, "example.kivLang");
    ++seen;
  }
  // Without this lower bound the test would pass with nothing checked if the directory held no
  // .kivLang files.
  EXPECT_GE(seen, 6);
}

}  // namespace
}  // namespace kiv::test
