// SPDX-License-Identifier: MIT
// Reading language files for the commands that inspect them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resfile/lang_file_content.h"

namespace kiv::tool {

// The whole content of the language file at `path`, read by the library's
// content reader. Raises ToolError (exit 2) when the file cannot be opened
// or the library rejects it.
LangFileContent readLangFileOrFail(const std::string& path);

// Every byte of the file at `path`. Raises ToolError (exit 2) when it
// cannot be read.
std::vector<std::uint8_t> readFileBytes(const std::string& path);

}  // namespace kiv::tool
