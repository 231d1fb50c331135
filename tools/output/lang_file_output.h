// SPDX-License-Identifier: MIT
// The two ways every output target writes a built language file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resfile/lang_file_content.h"

namespace kiv::tool {

// Writes `content` as a language file at `path` through the library's
// writer (a temporary file beside it, moved over it when complete), with
// SIGINT, SIGTERM or SIGHUP during the write removing the temporary file.
// Raises ToolError (subject `shownName`) on failure.
void writeLangFileAt(const std::string& path, const std::string& shownName,
                     const LangFileContent& content);

// The bytes of the whole file for `content`, built in a scratch directory
// first so that nothing goes out unless the file is complete. Raises
// ToolError (subject `shownName`) on failure.
std::vector<std::uint8_t> builtLangFileBytes(const std::string& shownName,
                                             const LangFileContent& content);

}  // namespace kiv::tool
