// SPDX-License-Identifier: MIT
// Counted strings: the one text encoding inside language-file payloads.
//
// A counted string is a 32-bit little-endian count N of UTF-16 units, the
// terminator included (0 = absent, 1 = empty), followed by the N units. The
// reading side is split in two so that a caller can put the units wherever
// it keeps them (a WBuffer's own block, a string table's arena) without an
// intermediate copy: first the count, checked against the stream, then the
// units straight into the caller's memory.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text.h"
#include "stream/stream.h"

namespace kiv {

// Reads the count N of a counted string (inside the stream: readU32) at the
// stream's position and checks that its 2*N bytes of units lie inside the
// stream: between the position after the count and the stream's size(). For a
// chunk stream that is the chunk's payload, whose reads would otherwise run on
// into the bytes that follow it. A count of 2^31 or more (a byte size that does
// not fit in 32 bits) fails too, as does a large count whose last byte the file
// does not hold (probed with a one-byte read before anything is allocated), so
// that a lying count never makes its reader allocate more than the file can
// back. Returns N; the stream then stands at the first unit. Raises the generic
// failure on a short read or a count that breaks a limit.
std::uint32_t readCountedLength(Stream& stream);

// Reads the n units that follow a count n returned by readCountedLength into
// units[0..n-1], then writes a zero into units[n-1] whatever the file holds
// there: the stored terminator is never trusted.
// REQUIRES: n >= 1, units has room for n units, n came from
// readCountedLength on this stream at this position.
void readCountedUnits(Stream& stream, WChar* units, std::uint32_t n);

// Appends a counted string to out: count 0 when units is null, else count
// length + 1, the length units as they stand (zero units inside included)
// and a zero terminator. Raises the generic failure when length + 1 is 2^31
// or more, a count no reader accepts.
void appendCounted(std::vector<std::uint8_t>& out, const WChar* units,
                   std::uint32_t length);

// Appends a 32-bit little-endian value to out.
void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value);

}  // namespace kiv
