// SPDX-License-Identifier: MIT
// Numbers as printf writes them, spelled the way the GNU C library does on
// every platform: integers in the bases of d, i, u, o, x and X; floating
// point through std::to_chars (correctly rounded) in the forms of f, F, e,
// E, g, G, a and A, with the sign, the '#' forms, "inf" and "nan", and the
// hexadecimal form's leading digit and exponent as glibc writes them. The
// digits are made in a buffer on the stack; a precision beyond what a
// double's exact value holds is written as a count of zeros, so that no
// precision needs more room.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>

#include "message/output.h"

namespace kiv::message {

enum FormatFlag : unsigned {
  kFlagMinus = 1,  // '-': left-justified
  kFlagPlus = 2,   // '+': a sign always
  kFlagSpace = 4,  // ' ': a space where the sign would be
  kFlagHash = 8,   // '#': the alternative form
  kFlagZero = 16,  // '0': padded with zeros after the sign
};

// One conversion's flags, width and precision (-1: none given).
struct NumberSpec {
  unsigned flags = 0;
  std::int64_t width = 0;
  std::int64_t precision = -1;
  char conversion = 'd';
  bool longDouble = false;  // 'L': a's digits in the long double layout
};

// Room every piece builder needs: a double's integer digits (309), the
// exact fraction (1074) and the exponent, sign and point.
constexpr std::size_t kNumberScratch = 1500;

// A formatted number before padding: `head` (sign and base prefix),
// `leadZeros` zeros, then `body` with `bodyZeros` zeros inserted at
// `zerosAt` (the part of a long precision beyond the exact digits).
struct NumberPieces {
  char head[4] = {};
  std::size_t headLength = 0;
  std::size_t leadZeros = 0;
  const char* body = nullptr;
  std::size_t bodyLength = 0;
  std::size_t zerosAt = 0;
  std::size_t bodyZeros = 0;
  bool zeroPadAllowed = true;  // false for inf, nan and an integer with a
                               // precision: '0' pads with spaces there

  std::size_t length() const {
    return headLength + leadZeros + bodyLength + bodyZeros;
  }
};

// The sign, or the space or '+' the flags put where it would be.
inline void putSign(NumberPieces& p, const NumberSpec& conv, bool negative) {
  if (negative) {
    p.head[p.headLength++] = '-';
  } else if (conv.flags & kFlagPlus) {
    p.head[p.headLength++] = '+';
  } else if (conv.flags & kFlagSpace) {
    p.head[p.headLength++] = ' ';
  }
}

// The letters of a spelled number in capitals (X, E, G, A, INF, NAN).
inline void upperCase(char* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (s[i] >= 'a' && s[i] <= 'z') s[i] = static_cast<char>(s[i] - 32);
  }
}

// d, i, u, o, x, X: `magnitude` with `negative` giving the sign (only for
// d and i). `scratch` holds kNumberScratch chars. Inline, so that the
// pieces of the commonest conversion stay in registers on their way out.
inline NumberPieces integerPieces(const NumberSpec& conv,
                                  std::uint64_t magnitude, bool negative,
                                  char* scratch) {
  NumberPieces p;
  const char c = conv.conversion;
  if (c == 'd' || c == 'i') putSign(p, conv, negative);
  std::size_t n = 0;
  if (!(conv.precision == 0 && magnitude == 0)) {
    // Each base spelled by the conversion of that constant base, which
    // needs no choice among the bases per digit.
    char* const end = scratch + 24;
    const std::to_chars_result r =
        c == 'o'               ? std::to_chars(scratch, end, magnitude, 8)
        : c == 'x' || c == 'X' ? std::to_chars(scratch, end, magnitude, 16)
                               : std::to_chars(scratch, end, magnitude);
    n = static_cast<std::size_t>(r.ptr - scratch);
    if (c == 'X') upperCase(scratch, n);
  }
  p.body = scratch;
  p.bodyLength = n;
  p.zerosAt = n;
  if (conv.precision >= 0) {
    p.zeroPadAllowed = false;
    const auto precision = static_cast<std::size_t>(conv.precision);
    if (precision > n) p.leadZeros = precision - n;
  }
  if (conv.flags & kFlagHash) {
    if (c == 'o' && p.leadZeros == 0 && (n == 0 || scratch[0] != '0')) {
      p.leadZeros = 1;
    } else if ((c == 'x' || c == 'X') && magnitude != 0) {
      p.head[p.headLength++] = '0';
      p.head[p.headLength++] = c;
    }
  }
  return p;
}

// f, F, e, E, g, G, a, A.
NumberPieces floatPieces(const NumberSpec& conv, double value, char* scratch);

// Lays `pieces` out padded to `width`: spaces before (or after, with
// '-'), or zeros after the head with '0' where allowed. `Sink` has
// fill(c, n) and ascii(s, n): an Output, or the units it has claimed.
template <typename Sink>
void layPieces(Sink& sink, unsigned flags, std::size_t pad,
               const NumberPieces& pieces) {
  const bool left = (flags & kFlagMinus) != 0;
  const bool zeros = !left && (flags & kFlagZero) != 0 && pieces.zeroPadAllowed;
  if (pad != 0 && !left && !zeros) sink.fill(' ', pad);
  if (pieces.headLength != 0) sink.ascii(pieces.head, pieces.headLength);
  const std::size_t leadZeros = pieces.leadZeros + (zeros ? pad : 0);
  if (leadZeros != 0) sink.fill('0', leadZeros);
  if (pieces.bodyZeros == 0) {
    sink.ascii(pieces.body, pieces.bodyLength);
  } else {
    sink.ascii(pieces.body, pieces.zerosAt);
    sink.fill('0', pieces.bodyZeros);
    sink.ascii(pieces.body + pieces.zerosAt,
               pieces.bodyLength - pieces.zerosAt);
  }
  if (pad != 0 && left) sink.fill(' ', pad);
}

// Units claimed from an Output, all known to fit: written with no check.
template <typename Unit>
struct ClaimedUnits {
  Unit* at;

  void fill(char c, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) at[i] = Unit(c);
    at += n;
  }
  void ascii(const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      at[i] = static_cast<Unit>(static_cast<unsigned char>(s[i]));
    at += n;
  }
};

// Writes `pieces` padded to the conversion's width. A number that fits
// the buffer whole (the usual case) goes straight to where it belongs;
// one that does not is cut by the Output where the buffer ends.
template <typename Unit>
void emitPieces(Output<Unit>& out, const NumberSpec& conv,
                const NumberPieces& pieces) {
  const std::size_t length = pieces.length();
  const std::size_t width = static_cast<std::size_t>(conv.width);
  const std::size_t pad = width > length ? width - length : 0;
  if (Unit* at = out.claim(length + pad)) {
    ClaimedUnits<Unit> claimed{at};
    layPieces(claimed, conv.flags, pad, pieces);
  } else {
    layPieces(out, conv.flags, pad, pieces);
  }
}

// The shortest spelling that reads back as `value` (std::to_chars without
// a precision), as a brace placeholder writes a number. Returns the
// length; `scratch` holds kNumberScratch chars.
std::size_t shortestDouble(double value, char* scratch);

}  // namespace kiv::message
