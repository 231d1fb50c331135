// SPDX-License-Identifier: MIT
#include "message/number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kiv::message {
namespace {

// A double's exact value has at most 1074 fraction digits and 767
// significant digits: precisions beyond these caps only add zeros, so
// the digits are asked for up to the cap and the rest is counted.
constexpr std::int64_t kFixedCap = 1100;
constexpr std::int64_t kScientificCap = 800;

bool isUpper(char conversion) { return conversion >= 'A' && conversion <= 'Z'; }

std::size_t toChars(char* out, double v, std::chars_format form,
                    std::int64_t precision) {
  const auto r = std::to_chars(out, out + kNumberScratch, v, form,
                               static_cast<int>(precision));
  return static_cast<std::size_t>(r.ptr - out);
}

// The decimal exponent of a scientific spelling "d.ddde+XX".
int exponentOf(const char* s, std::size_t n) {
  const char* e = static_cast<const char*>(std::memchr(s, 'e', n));
  if (e == nullptr) return 0;
  int value = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), s + n, value);
  return value;
}

// Inserts c at `at` in s (length n); returns the new length.
std::size_t insertChar(char* s, std::size_t n, std::size_t at, char c) {
  std::memmove(s + at + 1, s + at, n - at);
  s[at] = c;
  return n + 1;
}

std::size_t findChar(const char* s, std::size_t n, char c) {
  const char* at = static_cast<const char*>(std::memchr(s, c, n));
  return at == nullptr ? n : static_cast<std::size_t>(at - s);
}

// f and F.
void fixedBody(NumberPieces& p, const NumberSpec& conv, double v,
               char* scratch) {
  const std::int64_t precision = conv.precision < 0 ? 6 : conv.precision;
  const std::int64_t asked = precision < kFixedCap ? precision : kFixedCap;
  std::size_t n = toChars(scratch, v, std::chars_format::fixed, asked);
  p.zerosAt = n;
  p.bodyZeros = static_cast<std::size_t>(precision - asked);
  if (precision == 0 && (conv.flags & kFlagHash)) scratch[n++] = '.';
  p.body = scratch;
  p.bodyLength = n;
  p.zerosAt = precision == 0 ? n : p.zerosAt;
}

// e and E.
void scientificBody(NumberPieces& p, const NumberSpec& conv, double v,
                    std::int64_t precision, char* scratch) {
  const std::int64_t asked =
      precision < kScientificCap ? precision : kScientificCap;
  std::size_t n = toChars(scratch, v, std::chars_format::scientific, asked);
  std::size_t e = findChar(scratch, n, 'e');
  if (precision == 0 && (conv.flags & kFlagHash)) {
    n = insertChar(scratch, n, e, '.');
    ++e;
  }
  p.body = scratch;
  p.bodyLength = n;
  p.zerosAt = e;
  p.bodyZeros = static_cast<std::size_t>(precision - asked);
}

// g and G: the C rule between the two forms, then trailing zeros dropped
// unless '#' keeps them (and the point).
void generalBody(NumberPieces& p, const NumberSpec& conv, double v,
                 char* scratch) {
  std::int64_t precision = conv.precision < 0 ? 6 : conv.precision;
  if (precision == 0) precision = 1;
  const std::int64_t probe =
      precision - 1 < kScientificCap ? precision - 1 : kScientificCap;
  const int exponent = exponentOf(
      scratch, toChars(scratch, v, std::chars_format::scientific, probe));
  const bool hash = (conv.flags & kFlagHash) != 0;
  bool scientific = false;
  if (precision > exponent && exponent >= -4) {
    NumberSpec fixed = conv;
    fixed.precision = precision - 1 - exponent;
    fixed.flags &= ~static_cast<unsigned>(kFlagHash);
    fixedBody(p, fixed, v, scratch);
  } else {
    NumberSpec plain = conv;
    plain.flags &= ~static_cast<unsigned>(kFlagHash);
    scientificBody(p, plain, v, precision - 1, scratch);
    scientific = true;
  }
  std::size_t n = p.bodyLength;
  const std::size_t tailAt = scientific ? p.zerosAt : n;  // where 'e' starts
  const std::size_t point = findChar(scratch, tailAt, '.');
  if (hash) {
    if (point == tailAt) {
      n = insertChar(scratch, n, tailAt, '.');
      p.zerosAt = tailAt + 1;
    }
    p.bodyLength = n;
    return;
  }
  p.bodyZeros = 0;
  if (point == tailAt) return;
  std::size_t end = tailAt;
  while (end > point + 1 && scratch[end - 1] == '0') --end;
  if (end == point + 1) end = point;
  std::memmove(scratch + end, scratch + tailAt, n - tailAt);
  p.bodyLength = n - (tailAt - end);
  p.zerosAt = p.bodyLength;
}

// a and A: hexadecimal digits of the significand, as glibc writes them for
// a double (leading digit 1, or 0 with exponent -1022 for a subnormal) and
// for a long double (the x87 layout: the leading digit holds the top four
// bits of the 64-bit significand), rounded to the precision to nearest,
// ties to even.
void hexBody(NumberPieces& p, const NumberSpec& conv, double v, bool longDouble,
             char* scratch) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  std::uint64_t significand;  // leading digit then `digits` hex digits
  int digits;
  int exponent;
  if (!longDouble) {
    digits = 13;
    significand = fraction | (biased != 0 ? std::uint64_t{1} << 52 : 0);
    exponent = biased == 0 ? (fraction == 0 ? 0 : -1022) : biased - 1023;
  } else {
    digits = 15;
    if (biased != 0) {
      significand = (fraction << 11) | (std::uint64_t{1} << 63);
      exponent = biased - 1023 - 3;
    } else if (fraction != 0) {
      int top = 51;
      while (((fraction >> top) & 1) == 0) --top;
      significand = fraction << (63 - top);
      exponent = top - 1074 - 3;
    } else {
      significand = 0;
      exponent = 0;
    }
  }
  std::uint64_t lead;
  std::uint64_t rest;  // the fraction digits kept, `kept` of them
  int kept = digits;
  if (conv.precision >= 0 && conv.precision < digits) {
    kept = static_cast<int>(conv.precision);
    const int shift = 4 * (digits - kept);  // at most 60
    const std::uint64_t dropped =
        significand & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    std::uint64_t top = significand >> shift;
    if (dropped > half || (dropped == half && (top & 1))) ++top;
    lead = top >> (4 * kept);
    rest = top & ((std::uint64_t{1} << (4 * kept)) - 1);
  } else {
    lead = significand >> (4 * digits);
    rest = significand & ((std::uint64_t{1} << (4 * digits)) - 1);
    if (conv.precision < 0) {
      while (kept > 0 && (rest & 0xF) == 0) {
        rest >>= 4;
        --kept;
      }
    }
  }
  // glibc writes a carry out of the leading digit of a long double as a
  // renormalised 1 (exponent up by four), and of a double's as the digit 2.
  if (longDouble && lead > 0xF) {
    lead = 1;
    exponent += 4;
  }
  const char* hex =
      isUpper(conv.conversion) ? "0123456789ABCDEF" : "0123456789abcdef";
  std::size_t n = 0;
  n += static_cast<std::size_t>(
      std::to_chars(scratch, scratch + 4, lead, 16).ptr - scratch);
  if (isUpper(conv.conversion)) upperCase(scratch, n);
  const std::size_t wanted =
      conv.precision > kept ? static_cast<std::size_t>(conv.precision) : 0;
  if (kept > 0 || wanted > 0 || (conv.flags & kFlagHash)) scratch[n++] = '.';
  for (int i = kept - 1; i >= 0; --i)
    scratch[n++] = hex[(rest >> (4 * i)) & 0xF];
  p.zerosAt = n;
  p.bodyZeros = wanted > static_cast<std::size_t>(kept)
                    ? wanted - static_cast<std::size_t>(kept)
                    : 0;
  scratch[n++] = isUpper(conv.conversion) ? 'P' : 'p';
  scratch[n++] = exponent < 0 ? '-' : '+';
  n += static_cast<std::size_t>(
      std::to_chars(scratch + n, scratch + n + 8,
                    exponent < 0 ? -exponent : exponent)
          .ptr -
      (scratch + n));
  p.body = scratch;
  p.bodyLength = n;
}

}  // namespace

NumberPieces floatPieces(const NumberSpec& conv, double value, char* scratch) {
  NumberPieces p;
  putSign(p, conv, std::signbit(value));
  const double v = std::fabs(value);
  const bool upper = isUpper(conv.conversion);
  if (!std::isfinite(v)) {
    p.zeroPadAllowed = false;
    std::memcpy(
        scratch,
        std::isnan(v) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf"), 3);
    p.body = scratch;
    p.bodyLength = 3;
    p.zerosAt = 3;
    return p;
  }
  switch (conv.conversion) {
    case 'f':
    case 'F':
      fixedBody(p, conv, v, scratch);
      break;
    case 'e':
    case 'E':
      scientificBody(p, conv, v, conv.precision < 0 ? 6 : conv.precision,
                     scratch);
      break;
    case 'g':
    case 'G':
      generalBody(p, conv, v, scratch);
      break;
    default:  // 'a', 'A'
      p.head[p.headLength++] = '0';
      p.head[p.headLength++] = upper ? 'X' : 'x';
      hexBody(p, conv, v, conv.longDouble, scratch);
      return p;
  }
  if (upper) upperCase(scratch, p.bodyLength);
  return p;
}

std::size_t shortestDouble(double value, char* scratch) {
  if (std::isnan(value)) {
    std::memcpy(scratch, "nan", 3);
    return 3;
  }
  return static_cast<std::size_t>(
      std::to_chars(scratch, scratch + kNumberScratch, value).ptr - scratch);
}

}  // namespace kiv::message
