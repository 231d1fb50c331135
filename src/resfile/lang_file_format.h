// SPDX-License-Identifier: MIT
// The facts of the language-file format that every reader and writer of it
// shares, the library's and the tool's: the signature, the header sizes,
// the shape of a plural message's record and which string table loads.
//
// docs/format.md describes the format byte by byte; the chunk identifiers
// are in chunk_ids.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "resfile/lang_file_content.h"
#include "stream/chunk_container.h"
#include "stream/root_container.h"

namespace kiv {

// The file header's signature, stored as its 8 characters; the container
// reads it back zero-terminated, so it compares as these 9 bytes.
inline constexpr char kLangFileSignature[kSignatureSize + 1] = "URESFILE";

// True when `bytes` (at least kSignatureSize of them) begin with the
// signature.
inline bool hasLangFileSignature(const std::uint8_t* bytes) {
  for (int i = 0; i < kSignatureSize; ++i) {
    if (bytes[i] != static_cast<std::uint8_t>(kLangFileSignature[i])) {
      return false;
    }
  }
  return true;
}

// A plural message is one record: its default string holds msgid, a zero
// unit, msgid_plural; its local string holds the forms one after the
// other, each but the last followed by a zero unit. An ordinary text holds
// no zero unit, so it is a single part.
inline constexpr char16_t kPartSeparator = 0;

// The parts of a stored text split at its zero units: one for an ordinary
// text, a plural message's forms, or its msgid and msgid_plural. `Text` is
// any std::basic_string (UTF-16 units or UTF-8 bytes).
template <typename Text>
std::vector<Text> splitAtZeros(const Text& text) {
  std::vector<Text> parts;
  for (std::size_t start = 0;;) {
    const auto end =
        text.find(typename Text::value_type(kPartSeparator), start);
    parts.push_back(text.substr(start, end - start));
    if (end == Text::npos) return parts;
    start = end + 1;
  }
}

// The stored text of `parts`: each but the last followed by a zero unit.
template <typename Text>
Text joinAtZeros(const std::vector<Text>& parts) {
  Text joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += typename Text::value_type(kPartSeparator);
    joined += parts[i];
  }
  return joined;
}

// The number of parts of the `length` units at `units`: one more than its
// zero units.
template <typename Unit>
std::size_t partCountOf(const Unit* units, std::size_t length) {
  std::size_t count = 1;
  for (std::size_t i = 0; i < length; ++i) {
    if (units[i] == Unit(kPartSeparator)) ++count;
  }
  return count;
}

// True when a default string holds a zero unit: a plural message's msgids.
template <typename Text>
bool isPluralDefault(const Text& defaultString) {
  return defaultString.find(typename Text::value_type(kPartSeparator)) !=
         Text::npos;
}

// The string table the library loads from `content`: of the "STMP" chunks,
// the last one with a "data" chunk counts (each one's payload replaces what
// the ones before it gave); null when none has one.
const StringTablePart* loadedTable(const LangFileContent& content);

}  // namespace kiv
