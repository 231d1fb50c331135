// SPDX-License-Identifier: MIT
// Stream: the reference-counted byte stream under the chunked container and
// every reader of language-file content.
//
// Positions, sizes and the counts of insertBytes/removeBytes are signed
// 64-bit; the count of one read or write is a non-negative 32-bit value. No
// operation returns a status: every failure raises the generic failure
// (kiv::raiseFailure).
#pragma once

#include <cstdint>

namespace kiv {

class Stream {
 public:
  // One more reference to the object.
  virtual void addRef() = 0;
  // One reference less; the last one destroys the object. Never throws.
  virtual void release() = 0;
  // The current position.
  virtual std::int64_t tell() = 0;
  // The current size in bytes.
  virtual std::int64_t size() = 0;
  // Sets the position, counted from the first byte; past the end is allowed.
  virtual void seek(std::int64_t position) = 0;
  // Writes count bytes at the position and advances it; writing beyond the
  // end makes the stream longer.
  virtual void write(const void* buffer, std::int32_t count) = 0;
  // Reads exactly count bytes at the position and advances it; fails when
  // fewer bytes are there.
  virtual void read(void* buffer, std::int32_t count) = 0;
  // Opens a gap of count bytes at the position: the tail moves up by count.
  // The gap's content is unspecified until written.
  virtual void insertBytes(std::int64_t count) = 0;
  // Removes count bytes at the position: the tail moves down by count.
  // REQUIRES: count <= size() - tell().
  virtual void removeBytes(std::int64_t count) = 0;

 protected:
  // Streams are destroyed only by their last release().
  virtual ~Stream() = default;
};

}  // namespace kiv
