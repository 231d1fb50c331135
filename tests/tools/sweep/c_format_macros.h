// SPDX-License-Identifier: MIT
// The <inttypes.h> macros that c-format messages may hold ("%<PRIu64>",
// as xgettext and msgunfmt write a conversion spelled "%" PRIu64 in C).
#pragma once

#include <string>

namespace kiv::tool {

// `text` with every "<PRI...>" macro inside a conversion ("%<PRIu64>",
// "%5<PRIdMAX>") replaced by its value in the C library this is built for
// ("%lu", "%5ld" with glibc on a 64-bit machine), as gettext expands them
// when it loads a catalog. Unknown names are left as they are.
std::string expandCFormatMacros(const std::string& text);

}  // namespace kiv::tool
