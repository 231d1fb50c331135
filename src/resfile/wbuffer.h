// SPDX-License-Identifier: MIT
// WBuffer: an owned wide string that may be absent.
//
// Absent (no text at all) and empty (a text of length 0) are different
// values: a language file stores them as the counts 0 and 1. A present
// value owns a heap block of length() units followed by a zero unit.
// Copying makes an independent copy; moving leaves the source absent.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/text.h"
#include "stream/stream.h"

namespace kiv {

class WBuffer {
 public:
  // An absent value.
  WBuffer() = default;
  // The value of assign(text): absent when text is null.
  explicit WBuffer(const WChar* text) { assign(text); }

  WBuffer(const WBuffer& other);
  WBuffer& operator=(const WBuffer& other);
  WBuffer(WBuffer&& other) noexcept;
  WBuffer& operator=(WBuffer&& other) noexcept;
  ~WBuffer() = default;

  // The zero-terminated text, or null when absent. Valid until the value
  // changes or is destroyed.
  const WChar* text() const { return text_.get(); }
  // The number of units stored, the terminator not counted; 0 when absent.
  // A value read from a file keeps every stored unit, so a zero unit inside
  // the text ends it for C-string users while length() still counts past it.
  std::uint32_t length() const { return length_; }
  bool isAbsent() const { return !text_; }

  // Copies text up to its first zero unit; null makes the value absent.
  void assign(const WChar* text);
  // Copies exactly `length` units (zero units among them kept) and adds a
  // terminator. REQUIRES: units is not null, or length is 0 (then the value
  // becomes the empty text).
  void assignUnits(const WChar* units, std::uint32_t length);
  // Makes the value absent.
  void reset() noexcept;

  // Reads one counted string at the stream's position and makes it this
  // value. The count is checked against the stream first (see
  // readCountedLength); the old value is replaced only once the whole string
  // has been read, so after a failure it is still there. Raises the generic
  // failure on a short read or a count that breaks a limit.
  void readCounted(Stream& stream);

  // Equal when both are absent, or both present with the same units.
  friend bool operator==(const WBuffer& a, const WBuffer& b);
  friend bool operator!=(const WBuffer& a, const WBuffer& b) {
    return !(a == b);
  }

 private:
  std::unique_ptr<WChar[]> text_;
  std::uint32_t length_ = 0;
};

}  // namespace kiv
