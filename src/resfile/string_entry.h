// SPDX-License-Identifier: MIT
// StringEntry: one record of a "data" payload, as the string table keeps it.
//
// A string table keeps the payload it loaded as one block and reads every
// record where it lies: an entry is the first byte of its record in that
// block, and its accessors decode the record's fields in place:
//
//   value (32-bit), then four counted strings: id, local, default, extra
//
// each counted string a 32-bit count N (0 = absent) and N UTF-16 units, the
// last of which the table has overwritten with a zero when it loaded the
// payload. Nothing is copied out of the block. An entry is created and
// destroyed only by its StringTable; callers see it through const pointers,
// valid until the table is cleared, loaded again or destroyed.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/text.h"

namespace kiv {

class StringEntry {
 public:
  StringEntry() = delete;
  StringEntry(const StringEntry&) = delete;
  StringEntry& operator=(const StringEntry&) = delete;

  // The texts of the record, each zero-terminated, or null when the file
  // holds the string as absent (count 0).
  const WChar* id() const { return textAt(idField()); }
  const WChar* localString() const { return textAt(localField()); }
  const WChar* defaultString() const { return textAt(defaultField()); }
  const WChar* extraString() const { return textAt(extraField()); }
  // The units stored for the local string before its final terminator,
  // zero units inside it included; 0 when it is absent or empty.
  std::uint32_t localLength() const {
    const std::uint32_t n = countAt(localField());
    return n == 0 ? 0 : n - 1;
  }
  // The same for the default string.
  std::uint32_t defaultLength() const {
    const std::uint32_t n = countAt(defaultField());
    return n == 0 ? 0 : n - 1;
  }
  // The record's value, stored as read; nothing in the library reads it.
  std::uint32_t recordValue() const { return countAt(bytes()); }

 private:
  friend class StringTable;

  const std::uint8_t* bytes() const {
    return reinterpret_cast<const std::uint8_t*>(this);
  }
  // The little-endian 32-bit value at p (a count or the record's value).
  static std::uint32_t countAt(const std::uint8_t* p) {
    std::uint8_t b[4];
    std::memcpy(b, p, 4);
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 |
           std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
  }
  // The counted string after the one whose count stands at p.
  static const std::uint8_t* after(const std::uint8_t* p) {
    return p + 4 + 2 * static_cast<std::size_t>(countAt(p));
  }
  static const WChar* textAt(const std::uint8_t* p) {
    return countAt(p) == 0 ? nullptr : reinterpret_cast<const WChar*>(p + 4);
  }
  const std::uint8_t* idField() const { return bytes() + 4; }
  const std::uint8_t* localField() const { return after(idField()); }
  const std::uint8_t* defaultField() const { return after(localField()); }
  const std::uint8_t* extraField() const { return after(defaultField()); }
};

}  // namespace kiv
