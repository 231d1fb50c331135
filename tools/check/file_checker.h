// SPDX-License-Identifier: MIT
// FileChecker: validation of one language file's bytes, for `kivlang check`.
//
// The checker walks the file as the library reads it (file header, chunk
// headers at every level, counted strings, string-table payloads) and
// measures every length and count against the window that holds it before
// using it, so a damaged file cannot make it read out of bounds or loop.
// The first structural fault ends the walk and is reported with its byte
// offset. A file that is sound in structure is then searched for what loads
// but is likely wrong.
#pragma once

#include <cstdint>
#include <vector>

#include "check/check_result.h"

namespace kiv::tool {

// Checks the file `source` reads. The walk reads only the headers and
// counts it measures and the text of the strings it reports on, through one
// window of 64 KiB: memory stays that window's plus the records of the
// string table the library loads, whatever the file's size.
CheckResult checkLangFile(ByteSource& source);

// Checks `bytes`, the whole content of a file.
CheckResult checkLangFileBytes(const std::vector<std::uint8_t>& bytes);

}  // namespace kiv::tool
