// SPDX-License-Identifier: MIT
#include "utf8.h"

#include <cstdint>

namespace kiv::bench {
namespace {

// The lead byte marks the sequence's length and each continuation byte carries six bits: 0x20AC
// becomes E2 82 AC. The value is not checked here, so toUtf8 replaces lone surrogates first.
void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void appendUtf16(std::u16string& out, std::uint32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // Taking off 0x10000 leaves 20 bits, ten for each half: 0x1F600 becomes 0xF600, then D83D
    // DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 | (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 | (cp & 0x3FF)));
  }
}

}  // namespace

std::string toUtf8(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t cp = text[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() &&
        text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // Reverses the split in appendUtf16; the extra ++i keeps the low half from being read again
      // as a lone surrogate.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      // A surrogate without its partner has no UTF-8 form, so U+FFFD stands in.
      cp = 0xFFFD;
    }
    appendUtf8(out, cp);
  }
  return out;
}

std::u16string fromUtf8(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    // -1 marks a continuation byte (0x80 to 0xBF) where a lead byte belongs.
    int extra = b < 0x80    ? 0
                : b >= 0xF0 ? 3
                : b >= 0xE0 ? 2
                : b >= 0xC0 ? 1
                            : -1;
    std::uint32_t cp = extra == 0   ? b
                       : extra == 1 ? (b & 0x1F)
                       : extra == 2 ? (b & 0x0F)
                                    : (b & 0x07);
    // The last byte of the sequence must lie inside the text; testing extra >= 0 first keeps -1
    // out of the cast.
    bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto c =
          static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((c & 0xC0) != 0x80)
        ok = false;
      else
        cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      appendUtf16(out, 0xFFFD);
      // Skips just the one byte, so valid text after a broken sequence survives: E2 41 gives
      // U+FFFD, then "A".
      ++i;
      continue;
    }
    appendUtf16(out, cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace kiv::bench
