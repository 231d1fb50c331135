// SPDX-License-Identifier: MIT
// Text arguments into an output of either encoding: the units a text takes
// there, cut to a precision at a character's boundary (never inside a
// UTF-8 sequence or a surrogate pair), padded to a width.
#pragma once

#include <cstddef>
#include <cstdint>

#include "message/format_arg.h"
#include "message/output.h"

namespace kiv::message {

// Writes `n` units of `text` to `out`, at most `limit` output units of
// them (whole characters only), padded to `width` with spaces on the left,
// or on the right when `left`. Same encoding without a limit is a copy.
template <typename Unit, typename Source>
void emitUnits(Output<Unit>& out, const Source* text, std::size_t n,
               std::size_t limit, std::size_t width, bool left) {
  std::size_t take = 0;   // source units
  std::size_t units = 0;  // output units
  if (sizeof(Unit) == sizeof(Source) && limit >= n) {
    take = n;
    units = n;
  } else {
    while (take < n) {
      std::size_t next = take;
      const char32_t cp = decodeUnit(text, n, &next);
      const std::size_t size =
          sizeof(Unit) == sizeof(Source) ? next - take : unitsOf(cp, Unit());
      if (units + size > limit) break;
      units += size;
      take = next;
    }
  }
  const std::size_t pad = width > units ? width - units : 0;
  if (!left) out.fill(' ', pad);
  if constexpr (sizeof(Unit) == sizeof(Source)) {
    out.units(reinterpret_cast<const Unit*>(text), take);
  } else {
    for (std::size_t at = 0; at < take;)
      out.codePoint(decodeUnit(text, take, &at));
  }
  if (left) out.fill(' ', pad);
}

// A text argument (kText8 or kText16); a null text is "(null)", or
// nothing when the limit leaves no room for all of it.
template <typename Unit>
void emitText(Output<Unit>& out, const FormatArg& arg, std::size_t limit,
              std::size_t width, bool left) {
  if (arg.text == nullptr) {
    static constexpr char kNull[] = "(null)";
    emitUnits(out, kNull, limit >= 6 ? 6 : 0, limit, width, left);
  } else if (arg.type == ArgType::kText8) {
    emitUnits(out, static_cast<const char*>(arg.text), arg.textLength, limit,
              width, left);
  } else {
    emitUnits(out, static_cast<const char16_t*>(arg.text), arg.textLength,
              limit, width, left);
  }
}

// A code point that can be written: U+FFFD for a surrogate or a value
// beyond U+10FFFF.
inline char32_t validCodePoint(std::uint64_t value) {
  return (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
             ? char32_t{0xFFFD}
             : static_cast<char32_t>(value);
}

}  // namespace kiv::message
