// SPDX-License-Identifier: MIT
// FourCC: the identifier of a chunk.
//
// Four ASCII bytes in reading order, compared as the 32-bit value of those
// bytes read little-endian: case matters and no byte order is converted.
#pragma once

#include <cstdint>

namespace kiv {

using FourCC = std::uint32_t;

// The value of the four characters of `s` as stored in a file:
// makeFourCC("data") == 0x61746164.
constexpr FourCC makeFourCC(const char (&s)[5]) {
  return static_cast<FourCC>(static_cast<std::uint8_t>(s[0])) |
         static_cast<FourCC>(static_cast<std::uint8_t>(s[1])) << 8 |
         static_cast<FourCC>(static_cast<std::uint8_t>(s[2])) << 16 |
         static_cast<FourCC>(static_cast<std::uint8_t>(s[3])) << 24;
}

}  // namespace kiv
