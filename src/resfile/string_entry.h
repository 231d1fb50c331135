// SPDX-License-Identifier: MIT
// StringEntry: one record of a "data" payload, as the string table keeps it.
//
// Entries live in their table's arena: each one is followed directly by its
// id text, and the stored hash and id length are the entry's last fields,
// so that walking a chain reads the hash, the length and the first units of
// the id from the same place. The other texts live in a second arena of the
// table, so that the memory a chain walk reads holds entries and ids only.
// An entry is created and destroyed only by its StringTable; callers see it
// through const pointers.
#pragma once

#include <cstdint>

#include "platform/text.h"
#include "resfile/plural_forms.h"

namespace kiv {

class StringEntry {
 public:
  StringEntry(const StringEntry&) = delete;
  StringEntry& operator=(const StringEntry&) = delete;

  // The hash of id() (hashString); 0 for an absent or empty id.
  std::uint32_t hash() const { return hash_; }
  // The texts of the record, each zero-terminated, or null when the file
  // holds the string as absent (count 0). Valid until the table is cleared,
  // loaded again or destroyed.
  const WChar* id() const {
    return idLength_ == kAbsent ? nullptr
                                : reinterpret_cast<const WChar*>(this + 1);
  }
  const WChar* localString() const { return localString_; }
  // The units stored for the local string up to, not including, its final
  // terminator, zero units inside included (a plural message keeps its
  // forms there, each ended by a zero unit); 0 when absent or empty.
  std::uint32_t localLength() const { return localLength_ & ~kIndexed; }
  // The local string's form index (plural_forms.h): null unless the local
  // string has a zero unit inside.
  const std::uint32_t* localForms() const {
    return (localLength_ & kIndexed) != 0
               ? formsAfter(localString_, localLength())
               : nullptr;
  }
  const WChar* defaultString() const { return defaultString_; }
  const WChar* extraString() const { return extraString_; }
  // The record's value, stored as read; nothing in the library reads it.
  std::uint32_t recordValue() const { return recordValue_; }

 private:
  friend class StringTable;
  static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;
  // Set in localLength_ when a form index follows the local string (counts
  // stay below 2^31, so the bit is free).
  static constexpr std::uint32_t kIndexed = 0x80000000u;

  StringEntry() = default;
  ~StringEntry() = default;

  StringEntry* next_ = nullptr;
  const WChar* localString_ = nullptr;
  const WChar* defaultString_ = nullptr;
  const WChar* extraString_ = nullptr;
  std::uint32_t recordValue_ = 0;
  std::uint32_t localLength_ = 0;
  // Units of the id before its first zero unit (what lookups compare), or
  // kAbsent.
  std::uint32_t idLength_ = kAbsent;
  std::uint32_t hash_ = 0;
  // The id's units, when present, follow the entry (after its padding).
};

}  // namespace kiv
