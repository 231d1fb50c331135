// SPDX-License-Identifier: MIT
// Runs the built kivlang binary for end-to-end tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kiv::test {

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs kivlang with `args` (passed as they are, each one word), in
// `workDir`, with the environment given as NAME=VALUE pairs added. Output
// goes through files inside `workDir`.
RunResult runKivlang(const std::vector<std::string>& args,
                     const std::filesystem::path& workDir,
                     const std::vector<std::string>& environment = {});

// As runKivlang, with standard input read from the file `input` (relative
// to `workDir` or absolute).
RunResult runKivlangWithInput(const std::vector<std::string>& args,
                              const std::filesystem::path& workDir,
                              const std::filesystem::path& input,
                              const std::vector<std::string>& environment = {});

}  // namespace kiv::test
