// SPDX-License-Identifier: MIT
// The status of a catalog whose directory has a name beyond ASCII, in
// process (also on Windows, where the tool's names are UTF-8 and a narrow
// path would be read in the ANSI code page).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/tool_error.h"
#include "commands/commands.h"
#include "commands/status_report.h"
#include "formats/json_reader.h"
#include "output/output_target.h"
#include "support/temp_dir.h"

namespace kiv::tool {
namespace {

namespace fs = std::filesystem;

TEST(StatusDirectoryTest, ReadsCatalogsInDirectoriesNamedBeyondAscii) {
  kiv::test::TempDir temp;
  const std::string reference = (temp.path() / "en.json").u8string();
  kiv::test::writeFileText(temp.path() / "en.json",
                           R"({"tag": "en", "strings": {"A": "A", "B": "B"}})");
  for (const char* name : {"Sprachen_\xE6\x97\xA5\xE6\x9C\xAC",
                           "Fran\xC3\xA7"
                           "ais",
                           "plain"}) {
    SCOPED_TRACE(name);
    const fs::path dir = temp.path() / fs::u8path(name);
    fs::create_directory(dir);
    writeLangFileTo((dir / "de.kivLang").u8string(),
                    parseJsonContent(R"({"tag": "de", "strings": {"A": "Ah"}})",
                                     "de.json"));
    StatusOptions options;
    options.catalog.directory = dir.u8string();
    options.against = reference;
    const std::vector<LangStatus> rows = collectStatus(options);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].tag, "de");
    EXPECT_EQ(rows[0].translated, 1u);
    EXPECT_EQ(rows[0].missing, 1u);
  }
  StatusOptions missing;
  missing.catalog.directory =
      (temp.path() / fs::u8path("Nirgends_\xE6\x97\xA5")).u8string();
  missing.against = reference;
  EXPECT_THROW(collectStatus(missing), ToolError);
}

}  // namespace
}  // namespace kiv::tool
