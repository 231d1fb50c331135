// SPDX-License-Identifier: MIT
#include "stream/stream_base.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/failure.h"
#include "stream/checked_math.h"

namespace kiv {

StreamBase::~StreamBase() = default;

void StreamBase::addRef() { ++refCount_; }

void StreamBase::release() {
  if (--refCount_ == 0) delete this;
}

std::uint8_t* StreamBase::workBuffer() {
  if (!workBuffer_) {
    // An allocation failure is reported like every other failure.
    workBuffer_.reset(new (std::nothrow) std::uint8_t[kWorkBufferSize]);
    if (!workBuffer_) raiseFailure();
    workBufferSize_ = kWorkBufferSize;
  }
  return workBuffer_.get();
}

void StreamBase::insertBytes(std::int64_t count) {
  if (count == 0) return;
  if (count < 0) raiseFailure();
  const std::int64_t pos = tell();
  const std::int64_t end = size();
  std::uint8_t* buffer = workBuffer();
  const std::int64_t block = workBufferSize_;

  // The stream ends at end + count afterwards (or pos + count when the
  // position lies beyond the end); refuse a size that does not fit.
  addOrFail(std::max(pos, end), count);

  std::int64_t s = std::max(end - block, pos);
  if (s + count > end) extend(s + count);
  // Top-down, so that each block is read before the move of the block
  // below it can overwrite it.
  for (std::int64_t e = end; e > pos; e = s, s = std::max(s - block, pos)) {
    const auto n = static_cast<std::int32_t>(e - s);
    seek(s);
    read(buffer, n);
    seek(s + count);
    write(buffer, n);
  }
}

void StreamBase::removeBytes(std::int64_t count) {
  if (count == 0) return;
  const std::int64_t end = size();
  const std::int64_t pos = tell();
  if (count < 0 || pos < 0 || pos > end || count > end - pos) raiseFailure();
  std::uint8_t* buffer = workBuffer();
  const std::int64_t block = workBufferSize_;

  std::int64_t src = pos + count;
  std::int64_t dst = pos;
  while (src < end) {
    const auto n = static_cast<std::int32_t>(std::min(block, end - src));
    seek(src);
    read(buffer, n);
    seek(dst);
    write(buffer, n);
    src += n;
    dst += n;
  }
  truncate(end - count);
}

void StreamBase::extend(std::int64_t newSize) {
  const std::int64_t pos = tell();
  std::int64_t end = size();
  if (newSize <= end) return;
  std::uint8_t* buffer = workBuffer();
  try {
    seek(end);
    while (end < newSize) {
      const auto n = static_cast<std::int32_t>(
          std::min<std::int64_t>(workBufferSize_, newSize - end));
      // Block moves leave other bytes in the buffer; the filler is zero.
      std::memset(buffer, 0, static_cast<std::size_t>(n));
      write(buffer, n);
      end += n;
    }
  } catch (...) {
    try {
      seek(pos);
    } catch (...) {
      // The first failure is the one reported.
    }
    throw;
  }
  seek(pos);
}

}  // namespace kiv
