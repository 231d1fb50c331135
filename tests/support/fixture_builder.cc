// SPDX-License-Identifier: MIT
#include "support/fixture_builder.h"

#include <stdexcept>
#include <utility>

namespace kiv::test {
namespace {

// Builds test files bottom-up as plain byte vectors: integers feed counted strings, those feed
// string tables, and tables or raw bytes become chunk payloads that get wrapped in a file.
// encode() and Chunk::payloadBytes() call each other, so chunks nest to any depth. Each length or
// count is taken from the bytes already built; an override replaces just that stored number and
// leaves the bytes after it as they were.
void append(Bytes& out, const Bytes& part) {
  out.insert(out.end(), part.begin(), part.end());
}

// Writes neither count nor terminator; the callers add what their layout needs.
void appendUnits(Bytes& out, const std::u16string& units) {
  for (char16_t unit : units)
    append(out, u16le(static_cast<std::uint16_t>(unit)));
}

Bytes optionalCounted(const std::optional<std::u16string>& text) {
  return text ? countedString(*text) : absentString();
}

}  // namespace

Bytes u16le(std::uint16_t value) {
  // The narrowing cast keeps the low eight bits, so 0x1234 becomes 34 12.
  return {static_cast<std::uint8_t>(value),
          static_cast<std::uint8_t>(value >> 8)};
}

Bytes u32le(std::uint32_t value) {
  Bytes out(4);
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<std::uint8_t>(value >> (8 * i));
  return out;
}

Bytes i64le(std::int64_t value) {
  // Shifting the unsigned form makes a negative override well defined: -1 is written as eight FF
  // bytes.
  const auto bits = static_cast<std::uint64_t>(value);
  Bytes out(8);
  for (int i = 0; i < 8; ++i)
    out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return out;
}

Bytes ascii(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes filler(std::size_t count, std::uint8_t fill) {
  return Bytes(count, fill);
}

Bytes pattern(std::size_t count, std::uint32_t seed) {
  Bytes out(count);
  // The added constant keeps seed 0 from starting at state 0, which the xor-shifts below could
  // never leave. Overflow wraps, as unsigned arithmetic does.
  std::uint32_t x = seed * 2654435761u + 12345u;
  for (std::size_t i = 0; i < count; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // The state does not depend on count, so a shorter pattern is a prefix of a longer one with
    // the same seed.
    out[i] = static_cast<std::uint8_t>(x >> 11);
  }
  return out;
}

Bytes concat(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const Bytes& part : parts) append(out, part);
  return out;
}

Bytes countedString(const std::u16string& text) {
  // u"de" gives count 3, then two units and the zero unit: 4 + 4 + 2 = 10 bytes.
  Bytes out = u32le(static_cast<std::uint32_t>(text.size() + 1));
  appendUnits(out, text);
  append(out, u16le(0));
  return out;
}

Bytes absentString() { return u32le(0); }

Bytes rawCountedString(std::uint32_t count, const std::u16string& units) {
  Bytes out = u32le(count);
  appendUnits(out, units);
  return out;
}

Bytes stringTable(const std::vector<StringRecord>& records,
                  std::optional<std::uint32_t> countOverride) {
  Bytes out =
      u32le(countOverride.value_or(static_cast<std::uint32_t>(records.size())));
  for (const StringRecord& r : records) {
    append(out, u32le(r.value));
    append(out, optionalCounted(r.id));
    append(out, optionalCounted(r.localString));
    append(out, optionalCounted(r.defaultString));
    append(out, optionalCounted(r.extraString));
  }
  return out;
}

Chunk Chunk::withLength(std::int64_t length) const {
  Chunk copy = *this;
  copy.lengthOverride = length;
  return copy;
}

// The flag decides, not whether children is empty: a nested chunk without children has an empty
// payload, and its payload field is ignored.
Bytes Chunk::payloadBytes() const {
  return isNested ? encode(children) : payload;
}

Chunk chunk(const std::string& id, Bytes payload) {
  // encode() writes the id as it stands, so this keeps the header at 4 + 8 bytes.
  if (id.size() != 4)
    throw std::invalid_argument("a chunk id has four characters");
  Chunk c;
  c.id = id;
  c.payload = std::move(payload);
  return c;
}

Chunk nested(const std::string& id, std::vector<Chunk> children) {
  Chunk c = chunk(id);
  c.children = std::move(children);
  c.isNested = true;
  return c;
}

Bytes encode(const Chunk& c) {
  // Encoded before the header, which needs its size. A 3-byte payload makes a 15-byte chunk, and a
  // parent holding only that chunk stores 15, even if the child's own length is overridden.
  const Bytes payload = c.payloadBytes();
  Bytes out = ascii(c.id);
  append(out, i64le(c.lengthOverride.value_or(
                  static_cast<std::int64_t>(payload.size()))));
  append(out, payload);
  return out;
}

Bytes encode(const std::vector<Chunk>& chunks) {
  Bytes out;
  for (const Chunk& c : chunks) append(out, encode(c));
  return out;
}

Bytes containerFileFromContent(
    const Bytes& content, const std::string& signature,
    std::optional<std::int64_t> contentLengthOverride) {
  Bytes out = ascii(signature.substr(0, 8));
  // substr only cuts, so a short signature is padded here: "AB" is followed by six zero bytes.
  out.resize(8, 0);
  // Counts the content alone, without the 16 header bytes.
  append(out, i64le(contentLengthOverride.value_or(
                  static_cast<std::int64_t>(content.size()))));
  append(out, content);
  return out;
}

Bytes containerFile(const std::vector<Chunk>& chunks,
                    const std::string& signature,
                    std::optional<std::int64_t> contentLengthOverride) {
  return containerFileFromContent(encode(chunks), signature,
                                  contentLengthOverride);
}

}  // namespace kiv::test
