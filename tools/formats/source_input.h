// SPDX-License-Identifier: MIT
// Reading any kind of source a command can start from: a PO catalog, a
// JSON source or a language file, told apart by the file's name.
#pragma once

#include <string>

#include "resfile/lang_file_content.h"

namespace kiv::tool {

// The content of the source at `path`: ".po"/".pot" through the PO reader,
// ".json" through the JSON reader, ".kivLang" (any case) through the
// library's content reader. Raises ToolError (subject `path`) when the
// kind is unknown or the reader rejects the file.
LangFileContent readAnySource(const std::string& path);

}  // namespace kiv::tool
