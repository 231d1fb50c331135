// SPDX-License-Identifier: MIT
#include "support/utf_text.h"

#include <utf8.h>

#include <cstdint>
#include <iterator>

namespace kiv::test {

// Converts between UTF-16 and UTF-8 through utfcpp, replacing malformed input with U+FFFD before
// the library's throwing calls can meet it.
std::string toUtf8(const std::u16string& text) {
  // utfcpp rejects unpaired surrogates; pair them here so that a damaged
  // text still converts.
  std::string out;
  out.reserve(text.size());
  auto sink = std::back_inserter(out);
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t cp = text[i];
    const bool high = cp >= 0xD800 && cp < 0xDC00;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra increment skips the
      // low half, which would otherwise be replaced as unpaired.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    sink = utf8::append(cp, sink);
  }
  return out;
}

std::string toUtf8(const kivChar* text) {
  if (text == nullptr) return "(null)";
  std::u16string units;
  for (; *text; ++text) units.push_back(static_cast<char16_t>(*text));
  return toUtf8(units);
}

std::u16string fromUtf8(const std::string& text) {
  std::string valid;
  valid.reserve(text.size());
  // utf8to16 throws on malformed input, so the text is repaired into a copy first.
  utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
  std::u16string out;
  out.reserve(valid.size());
  utf8::utf8to16(valid.begin(), valid.end(), std::back_inserter(out));
  return out;
}

}  // namespace kiv::test
