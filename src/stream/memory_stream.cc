// SPDX-License-Identifier: MIT
#include "stream/memory_stream.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/failure.h"
#include "stream/checked_math.h"

namespace kiv {

Ref<MemoryStream> MemoryStream::create(std::vector<std::uint8_t> bytes) {
  return Ref<MemoryStream>::adopt(new MemoryStream(std::move(bytes)));
}

// Only the sign is tested: a position past the end is kept as it is, and the vector does not grow
// until a write.
void MemoryStream::seek(std::int64_t position) {
  if (position < 0) raiseFailure();
  position_ = position;
}

void MemoryStream::resize(std::int64_t newSize) {
  if (newSize < 0) raiseFailure();
  // A size that memory cannot hold is one more failure, not a different
  // exception.
  try {
    bytes_.resize(static_cast<std::size_t>(newSize));
  } catch (const std::bad_alloc&) {
    raiseFailure();
  } catch (const std::length_error&) {
    raiseFailure();
  }
}

void MemoryStream::write(const void* buffer, std::int32_t count) {
  if (count < 0) raiseFailure();
  const std::int64_t end = addOrFail(position_, count);
  // Growing first makes the copy fit and zeroes any gap: with 4 bytes, position 6 and count 3, the
  // size becomes 9, bytes 4 and 5 are zero, and 6 to 8 are copied.
  if (end > size()) resize(end);
  if (count > 0) {
    std::memcpy(bytes_.data() + position_, buffer,
                static_cast<std::size_t>(count));
  }
  position_ = end;
}

void MemoryStream::read(void* buffer, std::int32_t count) {
  if (count < 0) raiseFailure();
  const std::int64_t end = addOrFail(position_, count);
  if (count == 0) return;  // as a file: no bytes, no failure, anywhere
  // Tested before the copy, so a short read delivers no bytes and leaves the position where it
  // was.
  if (end > size()) raiseFailure();
  std::memcpy(buffer, bytes_.data() + position_,
              static_cast<std::size_t>(count));
  position_ = end;
}

// The position may now lie past the end; a later non-empty read there fails.
void MemoryStream::truncate(std::int64_t newSize) { resize(newSize); }

void MemoryStream::extend(std::int64_t newSize) { resize(newSize); }

}  // namespace kiv
