// SPDX-License-Identifier: MIT
// CharsetConverter through the C library's iconv.
#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

#include "formats/charset.h"

namespace kiv::tool {

namespace {

iconv_t handleOf(void* descriptor) { return static_cast<iconv_t>(descriptor); }

// The size of one round's output, not a limit on the text: toUtf8 goes round again until the input
// is used up.
constexpr std::size_t kOutPiece = 4096;

}  // namespace

// A name that isCharsetName refuses never reaches iconv_open; it takes that call's failure value
// instead, so both cases end in the one throw below.
CharsetConverter::CharsetConverter(const std::string& charset)
    : charset_(charset),
      descriptor_(isCharsetName(charset) ? iconv_open("UTF-8", charset.c_str())
                                         : reinterpret_cast<iconv_t>(-1)) {
  if (handleOf(descriptor_) == reinterpret_cast<iconv_t>(-1)) {
    descriptor_ = nullptr;
    std::string shown;
    for (char c : charset.substr(0, 64)) {
      shown += (c >= 0x20 && c < 0x7f) ? c : '?';
    }
    throw std::invalid_argument("the charset " + shown +
                                " is not one that iconv converts");
  }
}

CharsetConverter::~CharsetConverter() {
  if (descriptor_ != nullptr) iconv_close(handleOf(descriptor_));
}

// The source is left with a null descriptor, which its destructor skips, so the descriptor is
// closed once.
CharsetConverter::CharsetConverter(CharsetConverter&& other) noexcept
    : charset_(std::move(other.charset_)),
      descriptor_(std::exchange(other.descriptor_, nullptr)) {}

std::string CharsetConverter::toUtf8(const std::string& text) {
  // Back to the initial shift state, so that a stateful charset starts
  // every string afresh.
  iconv(handleOf(descriptor_), nullptr, nullptr, nullptr, nullptr);
  std::string out;
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char piece[kOutPiece];
  for (;;) {
    char* to = piece;
    std::size_t toLeft = sizeof piece;
    // iconv moves `in` and `inLeft` past what it converted, so each round resumes there. For 10000
    // ASCII bytes the rounds give 4096, 4096 and 1808 bytes.
    const std::size_t done =
        inLeft == 0
            ? iconv(handleOf(descriptor_), nullptr, nullptr, &to, &toLeft)
            : iconv(handleOf(descriptor_), &in, &inLeft, &to, &toLeft);
    // Saved at once, since the append below may allocate and so change errno.
    const int error = errno;
    // Appended before the result is looked at, because a round that ends in E2BIG has filled the
    // piece too.
    out.append(piece, static_cast<std::size_t>(to - piece));
    if (done != static_cast<std::size_t>(-1)) {
      if (inLeft == 0) {
        // Flush any shift sequence, then stop.
        to = piece;
        toLeft = sizeof piece;
        iconv(handleOf(descriptor_), nullptr, nullptr, &to, &toLeft);
        out.append(piece, static_cast<std::size_t>(to - piece));
        return out;
      }
      continue;
    }
    // A full piece is no fault. Other errors, such as an invalid sequence or one cut short at the
    // end, do throw.
    if (error == E2BIG) continue;
    throw std::invalid_argument("text that is not valid " + charset_);
  }
}

}  // namespace kiv::tool
