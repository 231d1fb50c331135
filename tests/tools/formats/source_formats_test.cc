// SPDX-License-Identifier: MIT
// The table of source kinds: which row a file name finds, whatever its case.
#include "formats/source_formats.h"

#include <gtest/gtest.h>

#include <string>

namespace kiv::tool {
namespace {

// A null row means the name has no known ending. Only the end of the whole path counts, so
// "dir.po/de.po" finds the PO row and "de.po.txt" finds none. The dot belongs to the ending ("po"
// and "depo" fail), yet nothing need precede it (".po" passes).
TEST(SourceFormatsTest, TheEndOfTheNameChoosesTheRowInAnyCase) {
  struct Case {
    const char* name;
    bool known;
    // Read only when known is true; kPo in the unknown rows is a filler.
    SourceKind kind;
  };
  const Case cases[] = {
      {"de.po", true, SourceKind::kPo},
      {"DE.PO", true, SourceKind::kPo},
      {"app.Pot", true, SourceKind::kPo},
      {"dir.po/de.po", true, SourceKind::kPo},
      {".po", true, SourceKind::kPo},
      {"en-us.json", true, SourceKind::kJson},
      {"EN-US.JSON", true, SourceKind::kJson},
      {"app_de.kivLang", true, SourceKind::kLangFile},
      {"APP_DE.KIVLANG", true, SourceKind::kLangFile},
      {"notes.txt", false, SourceKind::kPo},
      {"de.po.txt", false, SourceKind::kPo},
      {"depo", false, SourceKind::kPo},
      {"po", false, SourceKind::kPo},
      {"", false, SourceKind::kPo},
      {"de.jsonl", false, SourceKind::kPo},
      {"de.xlf", true, SourceKind::kBilingual},
      {"DE.XLIFF", true, SourceKind::kBilingual},
      {"app_de.Ts", true, SourceKind::kBilingual},
      {"de.tsx", false, SourceKind::kPo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SourceFormat* format = sourceFormatOf(c.name);
    // Ends the test on a mismatch, since a known name without a row would otherwise skip the check
    // of its kind.
    ASSERT_EQ(format != nullptr, c.known);
    if (format != nullptr) {
      EXPECT_EQ(format->kind, c.kind);
    }
  }
}

TEST(SourceFormatsTest, BuildTakesNoBuiltLanguageFileAsASource) {
  EXPECT_TRUE(sourceFormatOf("a.po")->isBuildSource);
  EXPECT_TRUE(sourceFormatOf("a.json")->isBuildSource);
  EXPECT_TRUE(sourceFormatOf("a.xlf")->isBuildSource);
  EXPECT_FALSE(sourceFormatOf("a.kivLang")->isBuildSource);
  // The flag limits the list to build sources, so these texts must change together with the
  // table's rows and their order.
  EXPECT_EQ(expectedEndings(true), ".po, .json, .xlf, .xliff or .ts");
  EXPECT_EQ(expectedEndings(false),
            ".po, .json, .xlf, .xliff, .ts or .kivLang");
}

}  // namespace
}  // namespace kiv::tool
