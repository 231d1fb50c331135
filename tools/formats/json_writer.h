// SPDX-License-Identifier: MIT
// Writing the kivlang JSON form of a language file (json_reader.h describes
// the form; docs/kivlang.md in full).
#pragma once

#include <string>

#include "resfile/lang_file_content.h"

namespace kiv::tool {

// The JSON text of `content`, lossless: parseJsonContent of it gives back
// the same chunks and records. Uses the short "strings" form when that
// loses nothing. Raises std::invalid_argument for text that is not valid
// UTF-16.
std::string formatJsonContent(const LangFileContent& content);

}  // namespace kiv::tool
