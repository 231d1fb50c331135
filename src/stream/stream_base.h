// SPDX-License-Identifier: MIT
// StreamBase: the common base of the concrete streams (FileStream,
// MemoryStream).
//
// It owns the reference count and a work buffer, and implements
// insertBytes/removeBytes once for every concrete stream by moving blocks of
// bytes with the stream's own seek/read/write, one work buffer at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "stream/stream.h"

namespace kiv {

class StreamBase : public Stream {
 public:
  // The size of the work buffer: the largest block one move reads and writes.
  static constexpr std::int32_t kWorkBufferSize = 65536;

  void addRef() override;
  void release() override;

  // Moves the tail [tell(), size()) up by count, last block first, so that
  // no byte is overwritten before it has been read; calls extend() first
  // when the first moved block would end beyond the current end (this is
  // what grows the stream when the position is at the end). Afterwards the
  // position is wherever the last block write left it; callers seek before
  // their next access. insertBytes(0) changes nothing.
  // REQUIRES: count >= 0 (a negative count raises the generic failure).
  void insertBytes(std::int64_t count) override;

  // Moves the bytes after [tell(), tell() + count) down by count, front to
  // back, then truncates the stream to size() - count. removeBytes(0)
  // changes nothing.
  // REQUIRES: 0 <= count <= size() - tell() (otherwise the generic failure is
  // raised and nothing is changed).
  void removeBytes(std::int64_t count) override;

  // Makes newSize the end of the stream (used to shrink). The position is
  // unchanged.
  virtual void truncate(std::int64_t newSize) = 0;

  // Makes the stream at least newSize bytes long (used to grow). The
  // position is unchanged, also when the call fails. This default, for
  // streams with no native way to set their end, appends zero bytes at the
  // end, at most one work buffer per write.
  virtual void extend(std::int64_t newSize);

  // 0 until a block move or the default extend() first needs the work
  // buffer, kWorkBufferSize afterwards.
  std::int32_t workBufferSize() const { return workBufferSize_; }

 protected:
  StreamBase() = default;
  ~StreamBase() override;

  StreamBase(const StreamBase&) = delete;
  StreamBase& operator=(const StreamBase&) = delete;

 private:
  // The work buffer, allocated on first use and kept until destruction.
  std::uint8_t* workBuffer();

  std::int32_t refCount_ = 1;
  std::unique_ptr<std::uint8_t[]> workBuffer_;
  std::int32_t workBufferSize_ = 0;
};

}  // namespace kiv
