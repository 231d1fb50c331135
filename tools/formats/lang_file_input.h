// SPDX-License-Identifier: MIT
// Reading language files for the commands that inspect them.
#pragma once

#include <string>

#include "resfile/lang_file_content.h"

namespace kiv::tool {

// The whole content of the language file at `path`, read by the library's
// content reader. Raises ToolError (exit 2) when the file cannot be opened
// or the library rejects it.
LangFileContent readLangFileOrFail(const std::string& path);

}  // namespace kiv::tool
