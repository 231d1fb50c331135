// SPDX-License-Identifier: MIT
// The one spelling of a UTF-16 unit as a JSON escape, shared by the JSON
// reader (which rewrites lone surrogates before parsing) and the writer.
#pragma once

#include <cstdio>
#include <string>

namespace kiv::tool {

// Appends "\uXXXX" (lower-case hex) for `unit` to `out`.
inline void appendJsonEscape(std::string& out, unsigned unit) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", unit);
  out += escape;
}

}  // namespace kiv::tool
