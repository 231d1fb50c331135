// SPDX-License-Identifier: MIT
// The reference for the load: the least work that turns a language file into
// usable strings. It reads the whole file into memory with one request,
// walks the chunks to the payload that the library would load (the first
// "data" chunk of the last "STMP" chunk that has one) and makes every
// present text of every record a std::u16string.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kiv::bench {

struct BaselineRecord {
  std::uint32_t value = 0;
  std::u16string id;
  std::u16string local;
  std::u16string fallback;
  std::u16string extra;
};

// Replaces `records` with those of the file at `path` (a narrow path).
// Returns false when the file cannot be read or is not a well-formed
// language file.
bool baselineLoad(const std::string& path,
                  std::vector<BaselineRecord>& records);

// The floor of any load of this format, whose table must hash each id:
// one read of the whole file into a new block, then every record of the
// same payload walked where it lies and every present id hashed once, one
// id after the other (hashString's function), nothing copied. Answers the
// number of ids hashed in *ids and a sum of their hashes in *hashSum (so
// that nothing can be left out); false as baselineLoad.
bool floorLoad(const std::string& path, std::uint32_t* ids,
               std::uint32_t* hashSum);

// The payload's size in bytes and its record count, found the same way;
// false on a damaged file.
bool payloadSize(const std::string& path, std::int64_t& bytes,
                 std::uint32_t& records);

}  // namespace kiv::bench
