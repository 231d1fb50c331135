// SPDX-License-Identifier: MIT
// kivlang check keeps the table it checks in about the memory the library
// itself needs to load the same file: the heap's peak during a whole check
// stays within twice the library's memory for the load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "resfile/resource_file.h"
#include "support/counting_new.h"
#include "support/fixture_builder.h"
#include "support/temp_dir.h"

namespace kiv::test {
namespace {

// The heap's peak of live bytes while `run` runs.
template <typename Run>
std::int64_t peakOf(Run run) {
  resetAllocationStats();
  run();
  return allocationStats().peakLiveBytes;
}

TEST(CheckMemoryTest, ACheckNeedsAtMostTwiceTheLibrarysMemory) {
  if (!allocationCountingWorks()) GTEST_SKIP() << "no counting operator new";
  constexpr int kRecords = 200000;
  struct Case {
    const char* name;
    std::vector<StringRecord> records;
  };
  std::vector<Case> cases(3);
  cases[0].name = "records without ids";
  cases[0].records.assign(
      kRecords, {0, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
  cases[1].name = "distinct ids";
  cases[2].name = "one id throughout";
  for (int i = 0; i < kRecords; ++i) {
    const std::u16string id = u"id." + std::u16string(1, u'a' + i % 26) +
                              std::u16string(1, u'a' + i / 26 % 26) +
                              std::u16string(1, u'a' + i / 676 % 26) +
                              std::u16string(1, u'a' + i / 17576 % 26);
    cases[1].records.push_back({0, id, u"Text", u"Text", std::nullopt});
    cases[2].records.push_back({0, u"same", u"x", u"x", std::nullopt});
  }
  TempDir temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = temp.path().string() + "/big.kivLang";
    temp.writeFile(
        "big.kivLang",
        containerFile(
            {chunk("lang", concat({countedString(u"de"), countedString(u"D"),
                                   absentString()})),
             nested("STMP", {chunk("data", stringTable(c.records))})}));
    // The library's memory: the heap's peak during the load, or what the
    // loaded table holds when that is more. A large payload goes into a
    // block mapped apart from the heap, which the heap's peak never sees.
    std::int64_t held = 0;
    const std::int64_t heapPeak = peakOf([&] {
      ResourceFile file;
      file.load(temp.wide(u"big.kivLang").c_str());
      ASSERT_EQ(file.getStringTable().count(), kRecords);
      held = static_cast<std::int64_t>(file.getStringTable().memoryUsage());
    });
    const std::int64_t library = std::max(heapPeak, held);
    std::ostringstream out;
    std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
    const std::int64_t check = peakOf([&] {
      tool::CheckOptions options;
      options.files = {name};
      tool::runCheck(options);
    });
    std::cout.rdbuf(saved);
    RecordProperty(std::string(c.name) + ": library", std::to_string(library));
    RecordProperty(std::string(c.name) + ": check", std::to_string(check));
    EXPECT_GT(library, 0);
    EXPECT_LE(check, 2 * library)
        << "library " << library << ", check " << check;
    // The output stays bounded too: 50 warnings and a count.
    EXPECT_LT(out.str().size(), 20000u) << out.str().substr(0, 2000);
  }
}

}  // namespace
}  // namespace kiv::test
