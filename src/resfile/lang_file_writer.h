// SPDX-License-Identifier: MIT
// writeLangFile: turns a LangFileContent into a complete language file.
#pragma once

#include "platform/text.h"
#include "resfile/lang_file_content.h"

namespace kiv {

// Writes content as a language file at path: the signature "URESFILE",
// then the top-level chunks "lang" (when hasLang), "apid" (hasAppId),
// "cmnt" (hasComment) and one "STMP" per part, each holding "RSID"
// (hasRsid), "lang" (hasLang) and "data" (hasData) in that order. Counted
// strings keep absent (count 0) and empty (count 1) apart and every stored
// unit of a value.
//
// The file is built in a new temporary file beside the target (path +
// ".tmp-" + a random suffix) and moved over the target only once complete,
// so the target is either the previous file or the whole new one. On any
// failure the temporary file is deleted and the generic failure propagates.
// Also fails for a part with records but hasData false.
// REQUIRES: path is not null and zero-terminated.
void writeLangFile(const WChar* path, const LangFileContent& content);

}  // namespace kiv
