// SPDX-License-Identifier: MIT
// The chunks of language files, for the resource-file tests, on top of the
// support builder. Strings given as std::nullopt are written absent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/fixture_builder.h"

namespace kiv::test {

using OptText = std::optional<std::u16string>;

inline Bytes counted(const OptText& text) {
  return text ? countedString(*text) : absentString();
}

inline Chunk langChunk(const OptText& tag, const OptText& name = u"Name",
                       const OptText& subName = u"Sub") {
  return chunk("lang", concat({counted(tag), counted(name), counted(subName)}));
}
inline Chunk apidChunk(const OptText& id, const OptText& extra = u"") {
  return chunk("apid", concat({counted(id), counted(extra)}));
}
inline Chunk cmntChunk(const OptText& text) {
  return chunk("cmnt", counted(text));
}
inline Chunk rsidChunk(const OptText& id) { return chunk("RSID", counted(id)); }
inline Chunk dataChunk(const std::vector<StringRecord>& records) {
  return chunk("data", stringTable(records));
}
inline Chunk stmp(std::vector<Chunk> children) {
  return nested("STMP", std::move(children));
}
// A "data" chunk with one record per id, local string "<tag>:<id>".
inline Chunk dataWithIds(const std::u16string& tag,
                         const std::vector<std::u16string>& ids) {
  std::vector<StringRecord> records;
  std::uint32_t value = 1;
  for (const auto& id : ids) {
    records.push_back({value++, id, tag + u":" + id, u"default", std::nullopt});
  }
  return dataChunk(records);
}

}  // namespace kiv::test
