// SPDX-License-Identifier: MIT
// readLangFileContent: the whole content of a language file, losing nothing.
#pragma once

#include "platform/text.h"
#include "resfile/lang_file_content.h"

namespace kiv {

// Reads the language file at path: the header chunks as the header read
// finds them ("lang" only as the first top-level chunk that is not "RSID";
// the first "apid" and the first "cmnt" anywhere at the top level), then
// every top-level "STMP" chunk in file order with its first "RSID", first
// "lang" and first "data" sub-chunk. Strings keep absent and empty apart and
// every stored unit. Raises the generic failure when the file cannot be
// opened, its signature is not kLangFileSignature, or any read fails or breaks
// a count limit (the same checks as the loader's). REQUIRES: path is not null
// and zero-terminated.
LangFileContent readLangFileContent(const WChar* path);

}  // namespace kiv
