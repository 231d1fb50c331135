// SPDX-License-Identifier: MIT
// Builders for the bytes of container files, for tests, fuzz seeds and
// benchmarks.
//
// Everything is a value: a Chunk describes one chunk (raw payload bytes or
// nested chunks), encode() turns it into bytes, containerFile() wraps a
// chunk list into a whole file. Lengths are computed from the content unless
// a test overrides them to build a damaged file. All integers are written
// little-endian, as the format stores them.
//
//   Bytes file = containerFile({
//       chunk("lang", concat({countedString(u"de-de"),
//       countedString(u"Deutsch"),
//                              countedString(u"Deutschland")})),
//       nested("STMP", {chunk("data", stringTable({{1, u"id", u"x", u"y"}}))}),
//   });
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kiv::test {

using Bytes = std::vector<std::uint8_t>;

// --- Integers and byte lists -------------------------------------------------

Bytes u16le(std::uint16_t value);
Bytes u32le(std::uint32_t value);
Bytes i64le(std::int64_t value);
// The bytes of an ASCII text, without a terminator.
Bytes ascii(const std::string& text);
// `count` bytes of value `fill`.
Bytes filler(std::size_t count, std::uint8_t fill = 0);
// A pseudo-random but reproducible byte pattern: byte i is a function of
// (seed, i). Handy for payloads whose moves must be checked byte for byte.
Bytes pattern(std::size_t count, std::uint32_t seed = 1);
// The parts one after the other.
Bytes concat(const std::vector<Bytes>& parts);

// --- Counted strings -----------------------------------------------------

// count = units + 1, then the units and a zero unit: "" gives count 1.
Bytes countedString(const std::u16string& text);
// count 0, no units: an absent string.
Bytes absentString();
// The given count, then exactly `units` (no terminator added): for counts
// that disagree with what follows.
Bytes rawCountedString(std::uint32_t count, const std::u16string& units);

// --- String-table payloads ("data") ---------------------------------------

// One record; an absent optional string is written with count 0.
struct StringRecord {
  std::uint32_t value = 0;
  std::optional<std::u16string> id;
  std::optional<std::u16string> localString;
  std::optional<std::u16string> defaultString;
  std::optional<std::u16string> extraString;
};

// The record count (or `countOverride`), then the records.
Bytes stringTable(const std::vector<StringRecord>& records,
                  std::optional<std::uint32_t> countOverride = std::nullopt);

// --- Chunks and files --------------------------------------------------------

struct Chunk {
  std::string id;               // four characters
  Bytes payload;                // the payload of a plain chunk
  std::vector<Chunk> children;  // the chunks of a nested one
  bool isNested = false;
  // The payload length stored in the header; by default the real one.
  std::optional<std::int64_t> lengthOverride;

  // A copy whose header claims `length` instead.
  Chunk withLength(std::int64_t length) const;
  // The payload's bytes: `payload`, or the encoded children.
  Bytes payloadBytes() const;
};

// A plain chunk. REQUIRES: id has four characters.
Chunk chunk(const std::string& id, Bytes payload = {});
// A chunk whose payload is the given chunks.
Chunk nested(const std::string& id, std::vector<Chunk> children);

// Header (id, stored length) and payload.
Bytes encode(const Chunk& c);
// The chunks one after the other.
Bytes encode(const std::vector<Chunk>& chunks);

// The 16-byte file header (signature cut or zero-padded to 8 bytes, then
// the content length or its override) followed by `content`.
Bytes containerFileFromContent(
    const Bytes& content, const std::string& signature = "URESFILE",
    std::optional<std::int64_t> contentLengthOverride = std::nullopt);
// The same with the content made of `chunks`.
Bytes containerFile(
    const std::vector<Chunk>& chunks, const std::string& signature = "URESFILE",
    std::optional<std::int64_t> contentLengthOverride = std::nullopt);

}  // namespace kiv::test
