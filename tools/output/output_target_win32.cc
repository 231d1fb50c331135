// SPDX-License-Identifier: MIT
#include <cstdio>
#include <vector>

#include "base/tool_error.h"
#include "output/lang_file_output.h"
#include "output/output_target.h"

namespace kiv::tool {

// Windows: standard output, or the file itself (the writer's move replaces
// it); links, modes and devices are POSIX matters here.
void writeLangFileTo(const std::string& target,
                     const LangFileContent& content) {
  if (target.empty()) throw ToolError("-o", "the target name is empty");
  if (target != "-") {
    writeLangFileAt(target, target, content);
    return;
  }
  const std::vector<std::uint8_t> bytes =
      builtLangFileBytes("standard output", content);
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
      std::fflush(stdout) != 0) {
    throw ToolError("standard output", "cannot write the language file");
  }
}

}  // namespace kiv::tool
