// SPDX-License-Identifier: MIT
// MemoryStream: a stream over a byte vector in memory.
//
// For tests and for building content before it reaches a file. It behaves
// like a FileStream: seeking past the end is allowed, a write there fills
// the gap with zero bytes, a read that meets the end fails, a negative
// position fails at the seek. truncate and extend are native (the vector is
// resized).
#pragma once

#include <cstdint>
#include <vector>

#include "stream/ref.h"
#include "stream/stream_base.h"

namespace kiv {

class MemoryStream : public StreamBase {
 public:
  // A stream over `bytes`, positioned at 0. The result holds the caller's
  // one reference.
  static Ref<MemoryStream> create(std::vector<std::uint8_t> bytes = {});

  std::int64_t tell() override { return position_; }
  std::int64_t size() override {
    return static_cast<std::int64_t>(bytes_.size());
  }
  // REQUIRES: position >= 0 (otherwise the generic failure).
  void seek(std::int64_t position) override;
  void write(const void* buffer, std::int32_t count) override;
  void read(void* buffer, std::int32_t count) override;
  // Both resize the vector to newSize (new bytes are zero); the position is
  // unchanged.
  void truncate(std::int64_t newSize) override;
  void extend(std::int64_t newSize) override;

  // The stream's bytes. Valid until the next change of the stream.
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 protected:
  explicit MemoryStream(std::vector<std::uint8_t> bytes)
      : bytes_(std::move(bytes)) {}
  ~MemoryStream() override = default;

 private:
  void resize(std::int64_t newSize);

  std::vector<std::uint8_t> bytes_;
  std::int64_t position_ = 0;
};

}  // namespace kiv
