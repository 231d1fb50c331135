// SPDX-License-Identifier: MIT
#include "resfile/counted_string.h"

#include <algorithm>
#include <cstring>

#include "platform/failure.h"
#include "stream/coding.h"

namespace kiv {
namespace {

// Strings larger than this are probed for their last byte before their
// block is allocated. Smaller ones cost at most this much when the file
// turns out shorter than a chunk length claims, which is harmless.
constexpr std::int64_t kProbeThreshold = 64 * 1024;

// The largest piece one Stream::read or write moves (its count is a
// non-negative 32-bit value).
constexpr std::uint64_t kMaxPiece = 1u << 30;

}  // namespace

std::uint32_t readCountedLength(Stream& stream) {
  const std::uint32_t n = readU32(stream);
  if (n == 0) return 0;
  // 2*n must fit in 32 bits.
  if (n >= 0x80000000u) raiseFailure();
  const std::int64_t bytes = 2 * static_cast<std::int64_t>(n);
  const std::int64_t position = stream.tell();
  const std::int64_t remaining = stream.size() - position;
  if (bytes > remaining) raiseFailure();
  if (bytes > kProbeThreshold) {
    // The window may be longer than the file (a chunk length that lies):
    // make sure the last byte exists before the caller allocates for it.
    std::uint8_t last;
    stream.seek(position + bytes - 1);
    stream.read(&last, 1);
    stream.seek(position);
  }
  return n;
}

void readCountedUnits(Stream& stream, WChar* units, std::uint32_t n) {
  std::uint8_t* dst = reinterpret_cast<std::uint8_t*>(units);
  std::uint64_t left = 2 * static_cast<std::uint64_t>(n);
  while (left > 0) {
    const std::uint64_t piece = std::min(left, kMaxPiece);
    stream.read(dst, static_cast<std::int32_t>(piece));
    dst += piece;
    left -= piece;
  }
  unitsFromLittleEndian(units, n);
  units[n - 1] = 0;
}

void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  const std::size_t at = out.size();
  out.resize(at + 4);
  encodeU32(out.data() + at, value);
}

void appendCounted(std::vector<std::uint8_t>& out, const WChar* units,
                   std::uint32_t length) {
  if (!units) {
    appendU32(out, 0);
    return;
  }
  if (length >= 0x7FFFFFFFu) raiseFailure();
  appendU32(out, length + 1);
  const std::size_t at = out.size();
  out.resize(at + 2 * (static_cast<std::size_t>(length) + 1));
  std::uint8_t* dst = out.data() + at;
  for (std::uint32_t i = 0; i < length; ++i) encodeU16(dst + 2 * i, units[i]);
  encodeU16(dst + 2 * length, 0);
}

}  // namespace kiv
