// SPDX-License-Identifier: MIT
// Little-endian encoding of the integers of the container format.
//
// Every integer stored in a language file is little-endian; this is the only
// place that turns bytes into numbers and back, on byte buffers and on
// streams. The stream functions raise the generic failure when the stream
// does (a short read included).
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/failure.h"
#include "platform/text.h"
#include "stream/stream.h"

namespace kiv {

inline void encodeU16(std::uint8_t* out, std::uint16_t value) {
  out[0] = static_cast<std::uint8_t>(value);
  out[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void encodeU32(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// One load on a little-endian host (the parse of a payload decodes a count
// per field), byte by byte elsewhere.
inline std::uint32_t decodeU32(const std::uint8_t* in) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::uint32_t value;
  std::memcpy(&value, in, sizeof value);
  return value;
#else
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value |= static_cast<std::uint32_t>(in[i]) << (8 * i);
  return value;
#endif
}

inline void encodeU64(std::uint8_t* out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i)
    out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline std::uint64_t decodeU64(const std::uint8_t* in) {
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i)
    value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
  return value;
}

// Signed 64-bit values are stored as their two's-complement bit pattern.
inline void encodeI64(std::uint8_t* out, std::int64_t value) {
  encodeU64(out, static_cast<std::uint64_t>(value));
}

inline std::int64_t decodeI64(const std::uint8_t* in) {
  return static_cast<std::int64_t>(decodeU64(in));
}

// Reads the 4 bytes at the stream's position, which must lie inside the
// stream: fails when fewer than 4 bytes are left before size(). A chunk
// stream's reads run on past its payload, so without the check a value
// would be taken from the next chunk's header.
inline std::uint32_t readU32(Stream& stream) {
  if (stream.size() - stream.tell() < 4) raiseFailure();
  std::uint8_t bytes[4];
  stream.read(bytes, 4);
  return decodeU32(bytes);
}

// Turns n units read as stored (little-endian) into the host's order, in
// place: nothing to do on a little-endian host.
inline void unitsFromLittleEndian(WChar* units, std::uint32_t n) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  for (std::uint32_t i = 0; i < n; ++i) {
    units[i] = static_cast<WChar>((units[i] >> 8) | (units[i] << 8));
  }
#else
  (void)units;
  (void)n;
#endif
}

// Reads 8 bytes at the stream's position.
inline std::int64_t readI64(Stream& stream) {
  std::uint8_t bytes[8];
  stream.read(bytes, 8);
  return decodeI64(bytes);
}

inline void writeU32(Stream& stream, std::uint32_t value) {
  std::uint8_t bytes[4];
  encodeU32(bytes, value);
  stream.write(bytes, 4);
}

inline void writeI64(Stream& stream, std::int64_t value) {
  std::uint8_t bytes[8];
  encodeI64(bytes, value);
  stream.write(bytes, 8);
}

}  // namespace kiv
