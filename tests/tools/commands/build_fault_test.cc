// SPDX-License-Identifier: MIT
// `kivlang build` with an I/O fault at every system call of the library's
// writer in turn (platform/testing/fault_injection.h), run in-process through
// the tool's own code. The sources are read by the tool's readers (the C++
// streams and libgettextpo), which the call table does not reach; the
// faults hit the writing of the target.
//
// Every run ends with exit code 0 and the whole new file as the target, or
// with the tool's one error (ToolError, exit code 2) and the previous
// target byte for byte; never a temporary file left beside the target, a
// handle left open, or an unbounded number of calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/tool_error.h"
#include "commands/commands.h"
#include "platform/testing/fault_injection.h"
#include "support/fault_points.h"
#include "support/temp_dir.h"

namespace kiv::tool {
namespace {

using sys::faults::FaultInjector;

std::string jsonSource(const char* tag, int strings) {
  std::string json = std::string("{\"tag\": \"") + tag + "\", \"strings\": {";
  for (int i = 0; i < strings; ++i) {
    if (i > 0) json += ", ";
    json +=
        "\"id." + std::to_string(i) + "\": \"text " + std::to_string(i) + "\"";
  }
  return json + "}}";
}

// The exit code of the build, the tool's error turned into its code as
// main does.
int build(const BuildOptions& options) {
  try {
    return runBuild(options);
  } catch (const ToolError& e) {
    return e.exitCode();
  }
}

TEST(BuildFaultTest, EveryWriterCallFailsInTurn) {
  test::TempDir sources;
  test::TempDir out;
  test::writeFileText(sources.path() / "old.json", jsonSource("fr", 3));
  test::writeFileText(sources.path() / "new.json", jsonSource("de", 2000));
  const std::filesystem::path target = out.path() / "x.kivLang";
  BuildOptions previous;
  previous.sources = {(sources.path() / "old.json").string()};
  previous.output = target.string();
  BuildOptions next = previous;
  next.sources = {(sources.path() / "new.json").string()};

  ASSERT_EQ(build(next), kExitClean);
  const std::string nextBytes = test::readFileText(target);
  ASSERT_EQ(build(previous), kExitClean);
  const std::string previousBytes = test::readFileText(target);
  ASSERT_NE(nextBytes, previousBytes);

  FaultInjector injector;
  ASSERT_EQ(build(next), kExitClean);
  const std::uint64_t baseline = test::totalCalls(injector);
  ASSERT_EQ(build(previous), kExitClean);

  const std::uint64_t struck = test::everyFaultPoint(
      injector, baseline,
      [&](const test::FaultPoint& p, auto fired, auto settle) {
        const int code = build(next);
        const bool hit = fired();
        settle();
        EXPECT_TRUE(code == kExitClean || code == kExitUsage) << code;
        if (!hit || test::isTransparent(p.call, p.fault)) {
          EXPECT_EQ(code, kExitClean);
        }
        test::expectWriteOutcome(injector, out.path(), "x.kivLang",
                                 code == kExitClean, test::readFileText(target),
                                 nextBytes, previousBytes);
        // Back to the previous file for the next run.
        if (code == kExitClean) {
          EXPECT_EQ(build(previous), kExitClean);
        }
        return hit;
      });
  test::expectStruck("kivlang build", struck);
}

}  // namespace
}  // namespace kiv::tool
