// SPDX-License-Identifier: MIT
#include "message/printf_format.h"

#include <climits>

#include "message/number_format.h"
#include "message/text_emit.h"

namespace kiv::message {

namespace {

// Formats a printf pattern in one pass: the scanner parses and checks one conversion at a time,
// and formatPrintf copies the literal text before it, resolves '*' values, checks the argument's
// type and emits the value by its class. The scanner keeps its position, the count of sequential
// arguments and the numbering mode between calls, so one scanner serves one walk over one pattern.
// Argument errors return at once, while a syntax error ends the loop and is returned as the
// scanner's status.
bool isDigit(std::uint32_t u) { return u >= '0' && u <= '9'; }

// Which lengths a conversion admits beyond none: every one for integers;
// l and L for floating point (C gives l no meaning there); l for c and s.
bool lengthFits(LengthModifier length, ArgClass cls) {
  if (length == LengthModifier::kNone) return true;
  switch (cls) {
    case ArgClass::kInteger:
      return true;
    case ArgClass::kFloat:
      return length == LengthModifier::kL || length == LengthModifier::kBigL;
    // Characters and text share this case, so "%ls" passes while "%hs" and "%Ls" are refused.
    default:
      return length == LengthModifier::kL;
  }
}

int bitsOf(LengthModifier length) {
  switch (length) {
    case LengthModifier::kHH:
      return 8;
    case LengthModifier::kH:
      return 16;
    case LengthModifier::kNone:
    case LengthModifier::kI32:
      return 32;
    // Besides the long lengths this takes in L and a bare I, which lengthFits admits for integers.
    default:
      return 64;
  }
}

bool isInteger(const FormatArg& a) {
  return a.type == ArgType::kInt || a.type == ArgType::kUInt ||
         a.type == ArgType::kChar;
}

// Must hold before formatPrintf reads the argument's value, since the conversion's class alone
// decides which member is read. An integer of any kind serves both "%d" and "%c".
bool fits(const FormatArg& a, ArgClass cls) {
  switch (cls) {
    case ArgClass::kInteger:
    case ArgClass::kChar:
      return isInteger(a);
    case ArgClass::kText:
      return a.type == ArgType::kText8 || a.type == ArgType::kText16;
    default:
      return a.type == ArgType::kDouble;
  }
}

}  // namespace

// Moves at_ past the digits it accepts. On -1 nothing has moved; on -2 at_ stays at the digit that
// went over the limit.
template <typename Unit>
std::int64_t PrintfScanner<Unit>::number() {
  if (at_ >= n_ || !isDigit(p_[at_])) return -1;
  std::int64_t value = 0;
  while (at_ < n_ && isDigit(p_[at_])) {
    value = value * 10 + (p_[at_] - '0');
    // Tested after each digit, so value is at most INT32_MAX before the next multiplication and
    // cannot overflow 64 bits, however long the run of digits.
    if (value > INT32_MAX) return -2;
    ++at_;
  }
  return value;
}

// The first conversion or '*' that takes an argument fixes the mode for the rest of the pattern,
// and a later one of the other kind fails. "%%" takes no argument and leaves the mode open.
template <typename Unit>
bool PrintfScanner<Unit>::numbered(bool isNumbered, std::size_t percent) {
  const int mode = isNumbered ? 1 : 2;
  if (numbering_ == 0) numbering_ = mode;
  if (numbering_ != mode)
    return fail(FormatErrorCode::kMixedNumbering, percent);
  return true;
}

template <typename Unit>
bool PrintfScanner<Unit>::star(std::size_t* arg, std::size_t percent) {
  ++at_;  // '*'
  const std::size_t digitsAt = at_;
  const std::int64_t pos = number();
  if (pos == -2) return fail(FormatErrorCode::kTooLarge, digitsAt);
  if (pos >= 0) {
    // Digits after a '*' can only be a position, so "%*5d" is a syntax error, while "*2$" yields
    // index 1.
    if (at_ >= n_ || p_[at_] != '$' || pos == 0) {
      return fail(FormatErrorCode::kSyntax, digitsAt);
    }
    ++at_;
    if (!numbered(true, percent)) return false;
    *arg = static_cast<std::size_t>(pos - 1);
    return true;
  }
  if (!numbered(false, percent)) return false;
  *arg = sequential_++;
  return true;
}

template <typename Unit>
bool PrintfScanner<Unit>::next(Conversion& c) {
  while (at_ < n_ && p_[at_] != '%') ++at_;
  // The caller reuses one Conversion for the whole pattern; without this reset, flags or a '*'
  // index would leak into the next conversion.
  c = Conversion();
  c.offset = at_;
  if (at_ >= n_) return false;
  const std::size_t percent = at_++;
  if (at_ < n_ && p_[at_] == '%') {
    c.conversion = '%';
    c.end = ++at_;
    return true;
  }
  // A position, or the width when no '$' follows the digits.
  std::int64_t position = -1;
  std::int64_t width = -1;
  // A leading 0 is a flag, not the start of a number: "%05d" skips this block, sets kFlagZero
  // below and then reads width 5.
  if (at_ < n_ && p_[at_] >= '1' && p_[at_] <= '9') {
    const std::size_t digitsAt = at_;
    const std::int64_t value = number();
    if (value == -2) return fail(FormatErrorCode::kTooLarge, digitsAt);
    if (at_ < n_ && p_[at_] == '$') {
      ++at_;
      position = value;
    } else {
      width = value;
    }
  }
  // Digits already taken as the width rule out flags and a second width, so "%5-d" fails at the
  // letter test below.
  if (width < 0) {
    for (bool more = true; more && at_ < n_;) {
      switch (p_[at_]) {
        case '-':
          c.flags |= kFlagMinus;
          break;
        case '+':
          c.flags |= kFlagPlus;
          break;
        case ' ':
          c.flags |= kFlagSpace;
          break;
        case '#':
          c.flags |= kFlagHash;
          break;
        case '0':
          c.flags |= kFlagZero;
          break;
        default:
          more = false;
          // Goes to the loop's test without stepping over the unit, which belongs to the width,
          // the precision or the letter.
          continue;
      }
      ++at_;
    }
    if (at_ < n_ && p_[at_] == '*') {
      // Fixes the numbered mode before the '*' is read, so that the bare '*' in "%1$*d" fails as
      // mixed numbering.
      if (position >= 0 && !numbered(true, percent)) return false;
      if (!star(&c.widthArg, percent)) return false;
    } else {
      const std::size_t digitsAt = at_;
      width = number();
      if (width == -2) return fail(FormatErrorCode::kTooLarge, digitsAt);
    }
  }
  c.width = width < 0 ? 0 : width;
  if (at_ < n_ && p_[at_] == '.') {
    ++at_;
    if (at_ < n_ && p_[at_] == '*') {
      if (!star(&c.precisionArg, percent)) return false;
    } else {
      const std::size_t digitsAt = at_;
      const std::int64_t precision = number();
      if (precision == -2) return fail(FormatErrorCode::kTooLarge, digitsAt);
      // A '.' without digits means precision 0, as in "%.f"; with no '.' at all the precision
      // stays -1, meaning none was given.
      c.precision = precision < 0 ? 0 : precision;
    }
  }
  // No letter is both a length and a conversion: a conversion found here
  // has no length, and the lengths are looked for only when it is not.
  ArgClass cls = ArgClass::kInteger;
  const bool plain = at_ < n_ && conversionClass(p_[at_], &cls);
  if (!plain && at_ < n_) {
    const Unit u = p_[at_];
    const bool more = at_ + 1 < n_;
    // One switch rather than a test per letter.
    switch (u) {
      case 'h':
      case 'l': {
        const bool twice = more && p_[at_ + 1] == u;
        c.length = u == 'h'
                       ? (twice ? LengthModifier::kHH : LengthModifier::kH)
                       : (twice ? LengthModifier::kLL : LengthModifier::kL);
        break;
      }
      case 'j':
      case 'z':
      case 't':
      case 'L':
      case 'q':
        c.length = u == 'j'   ? LengthModifier::kJ
                   : u == 'z' ? LengthModifier::kZ
                   : u == 't' ? LengthModifier::kT
                   : u == 'L' ? LengthModifier::kBigL
                              : LengthModifier::kLL;
        break;
      case 'I':
        c.length = LengthModifier::kI;
        // The two digits are skipped here and the 'I' itself below, so "I64" advances three units
        // in all. Other digits after 'I' are left in place and fail the letter test.
        if (at_ + 2 < n_ && p_[at_ + 1] == '3' && p_[at_ + 2] == '2') {
          c.length = LengthModifier::kI32;
          at_ += 2;
        } else if (at_ + 2 < n_ && p_[at_ + 1] == '6' && p_[at_ + 2] == '4') {
          c.length = LengthModifier::kI64;
          at_ += 2;
        }
        break;
      default:
        break;
    }
    if (c.length == LengthModifier::kHH || c.length == LengthModifier::kLL) {
      // 'q' shares kLL with "ll" but is a single unit.
      at_ += u == 'q' ? 1 : 2;
    } else if (c.length != LengthModifier::kNone) {
      ++at_;
    }
  }
  // After a length, or on an unknown unit, the letter is looked up again, and this call sets cls.
  // A pattern that ends early fails here too.
  if (!plain && (at_ >= n_ || !conversionClass(p_[at_], &cls))) {
    return fail(FormatErrorCode::kSyntax, percent);
  }
  c.conversion = static_cast<char>(p_[at_++]);
  c.cls = cls;
  if (!lengthFits(c.length, c.cls)) {
    return fail(FormatErrorCode::kSyntax, percent);
  }
  if (!numbered(position >= 0, percent)) return false;
  // Any '*' of this conversion has already taken its index, so the value comes after them: "%*.*f"
  // uses arguments 0, 1 and 2 in that order.
  c.arg =
      position >= 0 ? static_cast<std::size_t>(position - 1) : sequential_++;
  c.end = at_;
  return true;
}

namespace {

// The value of an integer argument converted to the length's width:
// signed conversions sign-extend from it, unsigned ones zero-extend.
std::uint64_t truncated(std::uint64_t raw, int bits) {
  // 64 is handled apart because shifting a 64-bit value by 64 is undefined.
  return bits == 64 ? raw : raw & ((std::uint64_t{1} << bits) - 1);
}

std::int64_t signExtended(std::uint64_t raw, int bits) {
  if (bits == 64) return static_cast<std::int64_t>(raw);
  const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
  const std::uint64_t v = truncated(raw, bits);
  // Flipping the sign bit and subtracting it extends the sign without a branch. For 8 bits, 0xFF
  // becomes 0x7F, and less 0x80 that is -1; 0x7F becomes 0xFF, and less 0x80 it is 0x7F again.
  return static_cast<std::int64_t>((v ^ sign) - sign);
}

// A '*' argument: an int, as C passes it.
bool starValue(const FormatArg* args, std::size_t count, std::size_t index,
               std::int64_t* value) {
  if (index >= count || !isInteger(args[index])) return false;
  *value = signExtended(args[index].u, 32);
  return true;
}

}  // namespace

template <typename Unit>
FormatStatus formatPrintf(const Unit* pattern, std::size_t length,
                          const FormatArg* args, std::size_t argCount,
                          Output<Unit>& out) {
  PrintfScanner<Unit> scanner(pattern, length);
  std::size_t literal = 0;
  Conversion c;
  char scratch[kNumberScratch];
  for (;;) {
    const bool more = scanner.next(c);
    // Runs before the test of more, so the tail after the last conversion is written too. After a
    // syntax error c.offset is the '%', and only the text before it is copied.
    out.units(pattern + literal, c.offset - literal);
    if (!more) break;
    literal = c.end;
    if (c.conversion == '%') {
      out.unit(Unit('%'));
      continue;
    }
    NumberSpec conv;
    conv.flags = c.flags;
    conv.width = c.width;
    conv.precision = c.precision;
    conv.conversion = c.conversion;
    conv.longDouble = c.length == LengthModifier::kBigL;
    if (c.widthArg != kNoArg) {
      std::int64_t w;
      // Tested ahead of starValue, so that a false from it can only mean a wrong type.
      if (c.widthArg >= argCount) {
        return formatError(FormatErrorCode::kMissingArgument, c.offset);
      }
      if (!starValue(args, argCount, c.widthArg, &w)) {
        return formatError(FormatErrorCode::kWrongType, c.offset);
      }
      if (w < 0) {
        // Negated, this would be 2147483648, one more than the largest width the pattern itself
        // may spell out.
        if (w == INT32_MIN) {
          return formatError(FormatErrorCode::kTooLarge, c.offset);
        }
        // A negative '*' width means left alignment: -8 acts as the flag '-' with width 8.
        conv.flags |= kFlagMinus;
        w = -w;
      }
      conv.width = w;
    }
    if (c.precisionArg != kNoArg) {
      std::int64_t p;
      if (c.precisionArg >= argCount) {
        return formatError(FormatErrorCode::kMissingArgument, c.offset);
      }
      if (!starValue(args, argCount, c.precisionArg, &p)) {
        return formatError(FormatErrorCode::kWrongType, c.offset);
      }
      // A negative '*' precision counts as none given, the same -1 that a conversion without '.'
      // carries.
      conv.precision = p < 0 ? -1 : p;
    }
    if (c.arg >= argCount) {
      return formatError(FormatErrorCode::kMissingArgument, c.offset);
    }
    const FormatArg& arg = args[c.arg];
    const ArgClass cls = c.cls;
    if (!fits(arg, cls)) {
      return formatError(FormatErrorCode::kWrongType, c.offset);
    }
    // Read only now, because a negative '*' width may have set the flag above.
    const bool left = (conv.flags & kFlagMinus) != 0;
    const auto width = static_cast<std::size_t>(conv.width);
    switch (cls) {
      case ArgClass::kInteger: {
        const int bits = bitsOf(c.length);
        std::uint64_t magnitude;
        bool negative = false;
        if (c.conversion == 'd' || c.conversion == 'i') {
          const std::int64_t v = signExtended(arg.u, bits);
          negative = v < 0;
          // Negating in unsigned arithmetic keeps the smallest 64-bit value defined: its magnitude
          // is 2 to the 63rd, which int64_t cannot hold.
          magnitude = negative ? 0 - static_cast<std::uint64_t>(v)
                               : static_cast<std::uint64_t>(v);
        } else {
          magnitude = truncated(arg.u, bits);
        }
        emitPieces(out, conv,
                   integerPieces(conv, magnitude, negative, scratch));
        break;
      }
      case ArgClass::kFloat:
        emitPieces(out, conv, floatPieces(conv, arg.d, scratch));
        break;
      case ArgClass::kChar: {
        const char32_t cp = validCodePoint(arg.u);
        // The width counts output units, not characters: U+1F600 in a width of 5 gets one space in
        // UTF-8, where it takes four units, and three in UTF-16, where it takes two.
        const std::size_t units = unitsOf(cp, Unit());
        const std::size_t pad = width > units ? width - units : 0;
        if (!left) out.fill(' ', pad);
        out.codePoint(cp);
        if (left) out.fill(' ', pad);
        break;
      }
      case ArgClass::kText:
        // Without a precision the limit is the largest size_t, so the text is not cut.
        emitText(out, arg,
                 conv.precision < 0 ? static_cast<std::size_t>(-1)
                                    : static_cast<std::size_t>(conv.precision),
                 width, left);
        break;
    }
  }
  // Reached at the end of the pattern and after a scanner error alike; the status tells them
  // apart.
  return scanner.status();
}

// The header declares these instantiations extern and the template bodies are in this file, so
// another unit type needs its own lines in both places.
template class PrintfScanner<char>;
template class PrintfScanner<char16_t>;
template FormatStatus formatPrintf<char>(const char*, std::size_t,
                                         const FormatArg*, std::size_t,
                                         Output<char>&);
template FormatStatus formatPrintf<char16_t>(const char16_t*, std::size_t,
                                             const FormatArg*, std::size_t,
                                             Output<char16_t>&);

}  // namespace kiv::message
