// SPDX-License-Identifier: MIT
// Where a formatted message goes: the caller's buffer of code units, filled
// as far as it reaches, while the length the whole message needs is
// counted on. Nothing is allocated. Text of the other encoding than the
// output's is converted unit by unit on the way; ill-formed input (a lone
// surrogate, a bad UTF-8 sequence) becomes U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kiv::message {

// Decodes the code point at s[*at] (n units), advancing *at; U+FFFD for an
// ill-formed sequence, which consumes one unit.
char32_t decodeUnit(const char* s, std::size_t n, std::size_t* at);
char32_t decodeUnit(const char16_t* s, std::size_t n, std::size_t* at);

// The number of units the code point takes in the given encoding.
inline std::size_t unitsOf(char32_t cp, char /*tag*/) {
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}
inline std::size_t unitsOf(char32_t cp, char16_t /*tag*/) {
  return cp < 0x10000 ? 1 : 2;
}

template <typename Unit>
class Output {
 public:
  // `capacity` units, room for the terminator included; 0 (and a null
  // buffer) only counts.
  Output(Unit* buffer, std::size_t capacity)
      : buffer_(buffer), capacity_(buffer == nullptr ? 0 : capacity) {}

  std::size_t length() const { return length_; }

  void unit(Unit u) {
    if (length_ + 1 < capacity_) buffer_[length_] = u;
    ++length_;
  }

  // The loops write through a local pointer: a store of a char may alias
  // the members, which the compiler would otherwise load again per unit.
  void units(const Unit* s, std::size_t n) {
    if (length_ + n < capacity_ && n <= 16) {
      // Most pieces are short: a loop beats a call of memcpy.
      Unit* const to = buffer_ + length_;
      length_ += n;
      for (std::size_t i = 0; i < n; ++i) to[i] = s[i];
      return;
    }
    if (length_ < capacity_) {
      const std::size_t room = capacity_ - 1 - length_;
      std::memcpy(buffer_ + length_, s, (n < room ? n : room) * sizeof(Unit));
    }
    length_ += n;
  }

  void ascii(const char* s, std::size_t n) {
    if constexpr (sizeof(Unit) == 1) {
      units(reinterpret_cast<const Unit*>(s), n);
    } else {
      const std::size_t room =
          length_ < capacity_ ? capacity_ - 1 - length_ : 0;
      const std::size_t k = n < room ? n : room;
      if (k != 0) {
        Unit* const to = buffer_ + length_;
        for (std::size_t i = 0; i < k; ++i)
          to[i] = static_cast<Unit>(static_cast<unsigned char>(s[i]));
      }
      length_ += n;
    }
  }

  void fill(char c, std::size_t n) {
    if (length_ < capacity_) {
      const std::size_t room = capacity_ - 1 - length_;
      const std::size_t k = n < room ? n : room;
      Unit* const to = buffer_ + length_;
      for (std::size_t i = 0; i < k; ++i) to[i] = Unit(c);
    }
    length_ += n;
  }

  // Room for the next `n` units when all of them fit before the
  // terminator's place, counted as written: the caller fills them in.
  // Null when they do not fit; nothing is counted then, and the caller
  // writes through the calls above, which cut the text where it ends.
  Unit* claim(std::size_t n) {
    if (length_ + n >= capacity_) return nullptr;
    Unit* const at = buffer_ + length_;
    length_ += n;
    return at;
  }

  void codePoint(char32_t cp) {
    if constexpr (sizeof(Unit) == 1) {
      if (cp < 0x80) {
        unit(static_cast<Unit>(cp));
      } else if (cp < 0x800) {
        unit(static_cast<Unit>(0xC0 | (cp >> 6)));
        unit(static_cast<Unit>(0x80 | (cp & 0x3F)));
      } else if (cp < 0x10000) {
        unit(static_cast<Unit>(0xE0 | (cp >> 12)));
        unit(static_cast<Unit>(0x80 | ((cp >> 6) & 0x3F)));
        unit(static_cast<Unit>(0x80 | (cp & 0x3F)));
      } else {
        unit(static_cast<Unit>(0xF0 | (cp >> 18)));
        unit(static_cast<Unit>(0x80 | ((cp >> 12) & 0x3F)));
        unit(static_cast<Unit>(0x80 | ((cp >> 6) & 0x3F)));
        unit(static_cast<Unit>(0x80 | (cp & 0x3F)));
      }
    } else {
      if (cp < 0x10000) {
        unit(static_cast<Unit>(cp));
      } else {
        cp -= 0x10000;
        unit(static_cast<Unit>(0xD800 | (cp >> 10)));
        unit(static_cast<Unit>(0xDC00 | (cp & 0x3FF)));
      }
    }
  }

  // Ends the text: the terminator after what fitted. A message cut short
  // is cut at a code point's boundary, so that the buffer never ends in
  // half a character.
  void finish() {
    if (capacity_ == 0) return;
    std::size_t end = length_ < capacity_ ? length_ : capacity_ - 1;
    if (end < length_) end = characterBoundary(end);
    buffer_[end] = Unit(0);
  }

  // Forgets everything written (the caller answers an error).
  void clear() {
    length_ = 0;
    if (capacity_ > 0) buffer_[0] = Unit(0);
  }

 private:
  // The largest boundary at or before `end` in what the buffer holds.
  std::size_t characterBoundary(std::size_t end) const {
    if constexpr (sizeof(Unit) == 1) {
      std::size_t start = end;
      while (start > 0 && start + 4 > end &&
             (static_cast<unsigned char>(buffer_[start - 1]) & 0xC0) == 0x80) {
        --start;
      }
      if (start == 0) return end;
      const unsigned char lead = static_cast<unsigned char>(buffer_[start - 1]);
      if (lead < 0xC0) return end;  // ASCII or a stray continuation
      const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      return end - (start - 1) < need ? start - 1 : end;
    } else {
      if (end > 0 && (buffer_[end - 1] & 0xFC00) == 0xD800) return end - 1;
      return end;
    }
  }

  Unit* buffer_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

}  // namespace kiv::message
