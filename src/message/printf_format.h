// SPDX-License-Identifier: MIT
// The printf syntax of a message.
//
// Grammar of a conversion (everything else is literal text, "%%" a '%'):
//   '%' [position '$'] flags* [width] ['.' [precision]] [length] conversion
//   position, a '*' argument: 1 to INT32_MAX (counted from 1)
//   flags: '-' '+' ' ' '#' '0'
//   width, precision: digits, '*' (the next argument) or '*' position '$'
//   length: hh h l ll j z t L q I I32 I64 (accepted on every platform)
//   conversion: d i u o x X c s f F e E g G a A
// Either every conversion and '*' names its argument by position or none
// does. Integer lengths convert the argument as C does: hh to 8 bits, h
// to 16, none and I32 to 32, every other to 64 (the sizes of a 64-bit
// GNU system, so that a message formats alike everywhere). 'c' writes the
// argument as a code point; 's' takes text and its precision counts output
// code units, cut at a character's boundary. %n and %p are refused.
//
// Errors (never undefined behaviour): a conversion that does not parse, a
// position of 0 or beyond INT32_MAX, a missing argument, an argument whose
// type does not fit (integers for d i u o x X c and '*', floating point
// for the rest but s, text for s), mixed numbering. Each answers the
// offset of the conversion's '%' (of the argument's position for a
// missing one). Arguments that no conversion uses are allowed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "message/format_arg.h"
#include "message/output.h"

namespace kiv::message {

enum class LengthModifier {
  kNone,
  kHH,
  kH,
  kL,
  kLL,
  kJ,
  kZ,
  kT,
  kBigL,
  kI,
  kI32,
  kI64,
};

// What one conversion asks of its argument.
enum class ArgClass { kInteger, kChar, kText, kFloat };

constexpr std::size_t kNoArg = static_cast<std::size_t>(-1);

struct Conversion {
  std::size_t offset = 0;  // of the '%'
  std::size_t end = 0;     // after the conversion character
  unsigned flags = 0;
  std::int64_t width = 0;
  std::size_t widthArg = kNoArg;  // the '*' argument, counted from 0
  std::int64_t precision = -1;
  std::size_t precisionArg = kNoArg;
  LengthModifier length = LengthModifier::kNone;
  char conversion = 0;                // '%' for "%%"
  ArgClass cls = ArgClass::kInteger;  // argClassOf(conversion)
  std::size_t arg = kNoArg;
};

// Whether `u` is a conversion character, and then its class in *cls: one
// switch both recognises the letter and classes it.
inline bool conversionClass(std::uint32_t u, ArgClass* cls) {
  switch (u) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
      *cls = ArgClass::kInteger;
      return true;
    case 'c':
      *cls = ArgClass::kChar;
      return true;
    case 's':
      *cls = ArgClass::kText;
      return true;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      *cls = ArgClass::kFloat;
      return true;
    default:
      return false;
  }
}

// The class of a conversion character (integer for '%').
inline ArgClass argClassOf(char conversion) {
  ArgClass cls = ArgClass::kInteger;
  conversionClass(static_cast<unsigned char>(conversion), &cls);
  return cls;
}

// Walks the conversions of a printf pattern in order, checking the syntax
// and the numbering; what the formatter and the checker share.
template <typename Unit>
class PrintfScanner {
 public:
  PrintfScanner(const Unit* pattern, std::size_t length)
      : p_(pattern), n_(length) {}

  // Literal text runs from the previous conversion's end to `c.offset`.
  // Returns false at the end of the pattern (then c.offset is its length)
  // or on an error (status() says which).
  bool next(Conversion& c);
  const FormatStatus& status() const { return status_; }
  std::size_t position() const { return at_; }

 private:
  bool fail(FormatErrorCode code, std::size_t offset) {
    status_ = formatError(code, offset);
    return false;
  }
  // Digits at at_ as a number up to INT32_MAX; -1 when there are none,
  // -2 when too large.
  std::int64_t number();
  // '*' or '*' n '$' at at_; the argument index in *arg.
  bool star(std::size_t* arg, std::size_t percent);
  bool numbered(bool isNumbered, std::size_t percent);

  const Unit* p_;
  std::size_t n_;
  std::size_t at_ = 0;
  std::size_t sequential_ = 0;
  int numbering_ = 0;  // 0 not yet known, 1 numbered, 2 sequential
  FormatStatus status_;
};

// Formats `pattern` (`length` units) into `out`. On an error `out` holds
// what was written before it; the caller discards it.
template <typename Unit>
FormatStatus formatPrintf(const Unit* pattern, std::size_t length,
                          const FormatArg* args, std::size_t argCount,
                          Output<Unit>& out);

extern template class PrintfScanner<char>;
extern template class PrintfScanner<char16_t>;
extern template FormatStatus formatPrintf<char>(const char*, std::size_t,
                                                const FormatArg*, std::size_t,
                                                Output<char>&);
extern template FormatStatus formatPrintf<char16_t>(const char16_t*,
                                                    std::size_t,
                                                    const FormatArg*,
                                                    std::size_t,
                                                    Output<char16_t>&);

}  // namespace kiv::message
