// SPDX-License-Identifier: MIT
// Reading any kind of source a command can start from: a PO catalog, a
// JSON source, an XLIFF or TS file or a language file, told apart by the
// file's name (its extension, in any case).
#pragma once

#include <string>

#include "po_reader.h"
#include "resfile/lang_file_content.h"

namespace kiv::tool {

// The content of the source at `path`: ".po"/".pot" through the PO reader,
// ".json" through the JSON reader, ".xlf"/".xliff" and ".ts" through the
// bilingual readers, ".kivLang" through the library's content reader.
// Raises ToolError (subject `path`) when the kind is unknown or the reader
// rejects the file.
LangFileContent readAnySource(const std::string& path);

// True when `path` names an XLIFF or TS source.
bool isBilingualName(const std::string& path);

// Reads the XLIFF or TS source at `path` (`shownName` in messages) as a
// catalog, with the tag rules of PO; the root element (<xliff> or <TS>)
// decides the reader, so a copy of standard input reads too.
PoCatalog readBilingualFile(const std::string& path,
                            const std::string& shownName);

}  // namespace kiv::tool
