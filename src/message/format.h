// SPDX-License-Identifier: MIT
// One entry to the formatting engine: a pattern in either syntax, in UTF-8
// or UTF-16, formatted from one array of arguments into the caller's
// buffer. printf_format.h and brace_format.h hold each syntax's grammar
// and errors, number_format.h the spelling of numbers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "message/brace_format.h"
#include "message/format_arg.h"
#include "message/output.h"
#include "message/printf_format.h"

namespace kiv::message {

// The values are stable: the C interface passes them.
enum class Syntax : std::int32_t { kPrintf = 1, kBraces = 2 };

// Formats `pattern` into `buffer` (`capacity` units, terminator included;
// a null buffer or 0 only measures). Answers the status and in *needed the
// length of the whole message without its terminator. On success the
// buffer holds as much of the message as fits, cut at a character's
// boundary, and a terminator; on an error it holds the empty string.
// Allocates nothing.
template <typename Unit>
FormatStatus formatMessage(Syntax syntax, const Unit* pattern,
                           std::size_t length, const FormatArg* args,
                           std::size_t argCount, Unit* buffer,
                           std::size_t capacity, std::size_t* needed) {
  Output<Unit> out(buffer, capacity);
  FormatStatus status;
  if (syntax == Syntax::kPrintf) {
    status = formatPrintf(pattern, length, args, argCount, out);
  } else if (syntax == Syntax::kBraces) {
    status = formatBraces(pattern, length, args, argCount, out);
  } else {
    status = formatError(FormatErrorCode::kBadArgument, 0);
  }
  if (!status.ok()) {
    out.clear();
    *needed = 0;
    return status;
  }
  out.finish();
  *needed = out.length();
  return status;
}

}  // namespace kiv::message
