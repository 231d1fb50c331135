// SPDX-License-Identifier: MIT
#include "platform/utf_convert.h"

#include <cstdint>
#include <cstring>

namespace kiv::sys {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// A byte b that is not part of well-formed UTF-8 stands in a file name as
// the lone surrogate kEscapeBase + b (b is 0x80 or above).
constexpr char16_t kEscapeBase = 0xDC00;

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void appendUtf16(WString& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<WChar>(c);
  } else {
    c -= 0x10000;
    out += static_cast<WChar>(0xD800 + (c >> 10));
    out += static_cast<WChar>(0xDC00 + (c & 0x3FF));
  }
}

// Decodes one scalar value at bytes[i]. On success stores it and the
// sequence length; on an ill-formed start answers false with `length` the
// size of the maximal ill-formed subpart (at least 1), so that the caller
// replaces exactly that part and resumes at the byte that broke it.
bool decodeOne(std::string_view bytes, std::size_t i, char32_t& value,
               std::size_t& length) {
  const auto byte = [&](std::size_t k) {
    return static_cast<std::uint8_t>(bytes[k]);
  };
  const std::uint8_t lead = byte(i);
  length = 1;
  if (lead < 0x80) {
    value = lead;
    return true;
  }
  std::size_t need;
  char32_t c;
  std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    c = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;  // no overlong forms
    if (lead == 0xED) hi = 0x9F;  // no encoded surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    c = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;  // no overlong forms
    if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return false;  // continuation byte, C0/C1 or F5..FF
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= bytes.size()) return false;
    const std::uint8_t b = byte(i + k);
    const std::uint8_t min = k == 1 ? lo : 0x80;
    const std::uint8_t max = k == 1 ? hi : 0xBF;
    if (b < min || b > max) return false;
    c = (c << 6) | (b & 0x3F);
    length = k + 1;
  }
  value = c;
  return true;
}

// The length of the run of ASCII units (or bytes) that text starts with.
// Eight bytes are tested at a time, with a mask of every bit that makes a
// unit non-ASCII; the last word (or one that holds such a unit) goes unit
// by unit.
template <typename Unit>
std::size_t asciiPrefixLength(std::basic_string_view<Unit> text) {
  static_assert(sizeof(Unit) == 1 || sizeof(Unit) == 2);
  constexpr std::size_t kPerWord = sizeof(std::uint64_t) / sizeof(Unit);
  constexpr std::uint64_t kNonAscii =
      sizeof(Unit) == 1 ? 0x8080808080808080u : 0xFF80FF80FF80FF80u;
  std::size_t n = 0;
  for (; n + kPerWord <= text.size(); n += kPerWord) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + n, sizeof word);
    if ((word & kNonAscii) != 0) break;
  }
  while (n < text.size() && static_cast<std::uint32_t>(text[n]) < 0x80) ++n;
  return n;
}

// Appends the UTF-16 of bytes to out: each well-formed sequence as its
// scalar value, each maximal ill-formed part as `replace(out, part)`
// appends it.
template <typename Replace>
void decodeUtf8(WString& out, std::string_view bytes, Replace replace) {
  // Names and tags are mostly ASCII: the leading ASCII run is widened in
  // one pass, without the decoder's per-unit steps.
  std::size_t i = asciiPrefixLength(bytes);
  const std::size_t start = out.size();
  out.resize(start + i);
  // Through a plain pointer: the string's own would be read again after
  // every store.
  WChar* const widened = out.data() + start;
  for (std::size_t k = 0; k < i; ++k) {
    widened[k] = static_cast<WChar>(bytes[k]);
  }
  if (i == bytes.size()) return;
  out.reserve(start + bytes.size());
  while (i < bytes.size()) {
    char32_t c;
    std::size_t length;
    if (decodeOne(bytes, i, c, length)) {
      appendUtf16(out, c);
    } else {
      replace(out, bytes.substr(i, length));
    }
    i += length;
  }
}

// The scalar value of a surrogate pair.
char32_t combineSurrogates(char16_t high, char16_t low) {
  return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) +
         (static_cast<char32_t>(low) - 0xDC00);
}

}  // namespace

std::string utf16ToUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  appendAsUtf8(out, units);
  return out;
}

void appendAsUtf8(std::string& out, std::u16string_view units) {
  // No unit takes more than three bytes (a pair takes four for two), so
  // the room is made once and filled through a pointer: a language file's
  // texts pass here whole when a manager keeps their UTF-8 form.
  const std::size_t start = out.size();
  out.resize(start + 3 * units.size());
  char* p = out.data() + start;
  auto put = [&p](unsigned value) { *p++ = static_cast<char>(value); };
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u < 0x80) {
      put(u);
      continue;
    }
    char32_t c = u;
    if (isHighSurrogate(u)) {
      if (i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
        c = combineSurrogates(u, units[i + 1]);
        ++i;
      } else {
        c = kReplacement;
      }
    } else if (isLowSurrogate(u)) {
      c = kReplacement;
    }
    if (c < 0x800) {
      put(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
      put(0xE0 | (c >> 12));
      put(0x80 | ((c >> 6) & 0x3F));
    } else {
      put(0xF0 | (c >> 18));
      put(0x80 | ((c >> 12) & 0x3F));
      put(0x80 | ((c >> 6) & 0x3F));
    }
    if (c >= 0x80) put(0x80 | (c & 0x3F));
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
}

WString utf8ToUtf16(std::string_view bytes) {
  WString out;
  decodeUtf8(out, bytes, [](WString& to, std::string_view) {
    appendUtf16(to, kReplacement);
  });
  return out;
}

WString fileNameToUtf16(std::string_view bytes) {
  WString out;
  appendFileNameAsUtf16(out, bytes);
  return out;
}

void appendFileNameAsUtf16(WString& out, std::string_view bytes) {
  decodeUtf8(out, bytes, [](WString& to, std::string_view part) {
    // Every byte of the ill-formed part is kept, each as its own escape.
    for (const char b : part) {
      to += static_cast<WChar>(kEscapeBase + static_cast<std::uint8_t>(b));
    }
  });
}

bool fileNameFromUtf16(std::u16string_view units, std::string& out) {
  // The leading ASCII run narrows in one pass (see decodeUtf8).
  const std::size_t ascii = asciiPrefixLength(units);
  out.assign(ascii, '\0');
  char* const narrowed = out.data();
  for (std::size_t k = 0; k < ascii; ++k) {
    narrowed[k] = static_cast<char>(units[k]);
  }
  if (ascii == units.size()) return true;
  out.reserve(units.size());
  bool escaped = false;
  for (std::size_t i = ascii; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (isHighSurrogate(u) && i + 1 < units.size() &&
        isLowSurrogate(units[i + 1])) {
      appendUtf8(out, combineSurrogates(u, units[i + 1]));
      ++i;
    } else if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF) {
      out += static_cast<char>(u - kEscapeBase);
      escaped = true;
    } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
      return false;  // no byte of any name gives this unit
    } else {
      appendUtf8(out, u);
    }
  }
  // Escaped bytes that form a well-formed sequence with their neighbours
  // would list as other units than the ones given.
  return !escaped || fileNameToUtf16(out) == units;
}

bool isValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t c;
    std::size_t length;
    if (!decodeOne(bytes, i, c, length)) return false;
    i += length;
  }
  return true;
}

}  // namespace kiv::sys
