// SPDX-License-Identifier: MIT
// writeLangFile: turns a LangFileContent into a complete language file.
#pragma once

#include "platform/text.h"
#include "resfile/lang_file_content.h"

namespace kiv {

// Writes content as a language file at path: the signature
// kLangFileSignature,
// then the top-level chunks "lang" (when hasLang), "apid" (hasAppId),
// "cmnt" (hasComment) and one "STMP" per part, each holding "RSID"
// (hasRsid), "lang" (hasLang) and "data" (hasData) in that order. Counted
// strings keep absent (count 0) and empty (count 1) apart and every stored
// unit of a value.
//
// The file is built in a new temporary file beside the target (path +
// ".tmp-" + a random suffix) and moved over the target only once complete,
// so the target is either the previous file or the whole new one. The
// temporary file is flushed to stable storage before the move, and the
// directory after it (sys::flushFileBuffers, sys::flushDirectoryOf), so that
// this holds across a crash or power loss too. A failure the system reports
// when the temporary file is closed counts as a failed write. On any
// failure the temporary file is deleted, the target is as it was, and the
// generic failure (or std::bad_alloc) propagates. Flushing the directory
// after the move is done as far as the system allows and never reported:
// the target is then the whole new file, and a power loss that undoes the
// move leaves the whole previous one.
// Also fails for a part with records but hasData false.
// REQUIRES: path is not null and zero-terminated.
void writeLangFile(const WChar* path, const LangFileContent& content);

// Told where the temporary file is: called with its path just before each
// attempt to create it, and with nullptr once it is gone again (moved over
// the target or deleted). A handler of a signal that ends the process can
// remove the file from what it was last told; the path is only valid
// during the call.
using TempFileNotice = void (*)(const WChar* tempPath, void* context);

// writeLangFile, telling `notice` (with `context`) about the temporary file.
void writeLangFile(const WChar* path, const LangFileContent& content,
                   TempFileNotice notice, void* context);

}  // namespace kiv
