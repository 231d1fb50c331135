// SPDX-License-Identifier: MIT
// The values a message is formatted from, and the answer of a format that
// fails. Both syntaxes (printf_format.h, brace_format.h) take the same
// arguments, so one array serves a pattern and its translation whichever
// order or syntax the translation uses.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kiv::message {

enum class ArgType : std::int32_t {
  kInt = 1,     // signed integer, in `i`
  kUInt = 2,    // unsigned integer, in `u`
  kDouble = 3,  // floating point, in `d`
  kText8 = 4,   // UTF-8 text: `text`, `textLength` bytes
  kText16 = 5,  // UTF-16 text: `text`, `textLength` units
  kChar = 6,    // one code point, in `u`
};

// One argument. `name` (ASCII letters, digits and '_', `nameLength` bytes;
// null for none) is what a brace placeholder may call it by; every
// argument can also be reached by its position in the array.
struct FormatArg {
  const char* name = nullptr;
  std::size_t nameLength = 0;
  ArgType type = ArgType::kInt;
  union {
    std::int64_t i;
    std::uint64_t u;
    double d;
  };
  const void* text = nullptr;  // null text formats as "(null)"
  std::size_t textLength = 0;

  FormatArg() : i(0) {}
};

// Why a format failed. The values are stable: the C interface passes them.
enum class FormatErrorCode : std::int32_t {
  kNone = 0,
  kSyntax = 1,           // the pattern does not parse here
  kMissingArgument = 2,  // a conversion names an argument not given
  kWrongType = 3,        // the argument does not fit the conversion
  kMixedNumbering = 4,   // numbered and unnumbered conversions together
  kMissingOther = 5,     // a select without its `other` branch
  kTooLarge = 6,         // a width, precision or position beyond INT32_MAX,
                         // or nesting deeper than the engine follows
  kBadArgument = 7,      // the call itself is unusable (no pattern, a bad
                         // count, size or type)
  kNoText = 8,           // a lookup found nothing to format
};

// The result of a format or a parse: the error and the offset, in code
// units of the pattern, where it was found (0 and kNone on success).
struct FormatStatus {
  FormatErrorCode code = FormatErrorCode::kNone;
  std::size_t offset = 0;

  bool ok() const { return code == FormatErrorCode::kNone; }
};

inline FormatStatus formatError(FormatErrorCode code, std::size_t offset) {
  return FormatStatus{code, offset};
}

}  // namespace kiv::message
