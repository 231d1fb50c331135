// SPDX-License-Identifier: MIT
// Writing language-file content as a gettext PO catalog, through
// libgettextpo's own writer.
#pragma once

#include <string>

#include "resfile/lang_file_content.h"

namespace kiv::tool {

// Writes a PO catalog of `content` to the file at `path` (made or
// replaced; the caller copies it on, so that a failure to write is its own
// to see and name): the header, then one
// message per record of the last string table (the one the library loads).
// The header is the local string of the record with the empty id, field for
// field, with its charset made UTF-8 and its "Language:" made the file's
// tag in gettext's form ("pt_BR", "sr@latin") unless it names that tag
// already; a file without such a record gets a header of its language tag
// and application id. An id holding U+0004 gives a msgctxt (the part
// before it) and a msgid (the part after); an absent local string gives an
// empty msgstr. A plural record (msgid, zero unit, msgid_plural as its
// default string) gives msgid_plural and one msgstr[k] per form (the
// rule's count of empty ones when its local string is absent), the "plfm"
// rule the header's Plural-Forms. Records with an absent or empty id are
// left out, and so is
// what PO cannot hold (default and extra strings, record values).
// REQUIRES: every string is valid UTF-16 (the caller converts first; see
// checkPoWritable).
void writePoFile(const LangFileContent& content, const std::string& path);

// Raises std::invalid_argument when a string that writePoFile would
// write is not valid UTF-16.
void checkPoWritable(const LangFileContent& content);

// A PO header's text with the charset of its Content-Type made UTF-8 (the
// rest as it is): the header of a text that is written, or was read, as
// Unicode, where another charset would be stale.
std::string headerInUtf8(const std::string& header);

}  // namespace kiv::tool
