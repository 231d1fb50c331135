// SPDX-License-Identifier: MIT
// SpanStream: a read-only stream over bytes the caller holds, for parsing a
// small payload that was read with one call. It owns nothing and is not
// reference counted: it lives on the caller's stack, over bytes that
// outlive it. Writes and resizes raise the generic failure, as does a read
// past the end.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/failure.h"
#include "stream/stream.h"

namespace kiv {

class SpanStream final : public Stream {
 public:
  SpanStream(const std::uint8_t* bytes, std::int64_t size)
      : bytes_(bytes), size_(size) {}
  ~SpanStream() override = default;
  SpanStream(const SpanStream&) = delete;
  SpanStream& operator=(const SpanStream&) = delete;

  void addRef() override {}
  void release() override {}
  std::int64_t tell() override { return position_; }
  std::int64_t size() override { return size_; }
  void seek(std::int64_t position) override { position_ = position; }
  void write(const void*, std::int32_t) override { raiseFailure(); }
  void read(void* buffer, std::int32_t count) override {
    if (count < 0 || position_ < 0 || position_ > size_ ||
        count > size_ - position_) {
      raiseFailure();
    }
    std::memcpy(buffer, bytes_ + position_, static_cast<std::size_t>(count));
    position_ += count;
  }
  void insertBytes(std::int64_t) override { raiseFailure(); }
  void removeBytes(std::int64_t) override { raiseFailure(); }

 private:
  const std::uint8_t* bytes_;
  std::int64_t size_;
  std::int64_t position_ = 0;
};

}  // namespace kiv
