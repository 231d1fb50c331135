// SPDX-License-Identifier: MIT
// Arguments of the formatter's tests, one helper per kind of value.
#pragma once

#include <cstdint>
#include <string>

#include "message/format.h"

namespace kiv::message {

inline FormatArg intArg(std::int64_t v) {
  FormatArg a;
  a.type = ArgType::kInt;
  a.i = v;
  return a;
}

inline FormatArg doubleArg(double v) {
  FormatArg a;
  a.type = ArgType::kDouble;
  a.d = v;
  return a;
}

// UTF-8 text; a null pointer stays null with length 0 (what a host may pass).
inline FormatArg text8(const char* s) {
  FormatArg a;
  a.type = ArgType::kText8;
  a.text = s;
  a.textLength = s == nullptr ? 0 : std::char_traits<char>::length(s);
  return a;
}

inline FormatArg text16(const char16_t* s) {
  FormatArg a;
  a.type = ArgType::kText16;
  a.text = s;
  a.textLength = std::char_traits<char16_t>::length(s);
  return a;
}

inline FormatArg charArg(char32_t c) {
  FormatArg a;
  a.type = ArgType::kChar;
  a.u = c;
  return a;
}

// `a` under a name, for the brace syntax's {name}.
inline FormatArg named(const char* name, FormatArg a) {
  a.name = name;
  a.nameLength = std::char_traits<char>::length(name);
  return a;
}

}  // namespace kiv::message
