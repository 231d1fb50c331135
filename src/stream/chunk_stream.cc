// SPDX-License-Identifier: MIT
#include "stream/chunk_stream.h"

#include <algorithm>

#include "platform/failure.h"
#include "stream/checked_math.h"
#include "stream/coding.h"

namespace kiv {
namespace {

// The length field lies directly before the payload.
constexpr std::int64_t kLengthFieldSize = 8;

}  // namespace

ChunkStream::ChunkStream(ChunkParent* parent, Stream& underlying,
                         std::int64_t start, std::int64_t length)
    : parent_(parent),
      underlying_(Ref<Stream>::share(&underlying)),
      start_(start),
      length_(length),
      storedLength_(length) {
  if (parent_) parent_->addRef();
}

ChunkStream::~ChunkStream() {
  // release() cannot report a failure; flush() is the way to see one.
  try {
    writeBackLength();
  } catch (...) {
  }
  if (parent_) {
    parent_->detachChild(this);
    parent_->release();
  }
  underlying_.reset();
}

void ChunkStream::addRef() { ++refCount_; }

void ChunkStream::release() {
  if (--refCount_ == 0) delete this;
}

void ChunkStream::writeBackLength() {
  if (length_ == storedLength_ || headerRemoved_) return;
  // The length field lies directly before the payload, in a chunk header as
  // in the file header. The header keeps its size, so no notice is sent.
  underlying_->seek(subtractOrFail(start_, kLengthFieldSize));
  writeI64(*underlying_, length_);
  storedLength_ = length_;
  // Other streams over the same chunk learn what the disk now holds, so that
  // the last of them to go writes back exactly when the length differs.
  if (parent_) {
    struct Record : OpenStreamVisitor {
      std::int64_t length = 0;
      bool visit(ChunkStream& stream) override {
        stream.storedLength_ = length;
        return true;
      }
    } record;
    record.length = length_;
    parent_->forEachOpenStream(start_, record);
  }
}

void ChunkStream::read(void* buffer, std::int32_t count) {
  // Without its header the window stands over whatever moved into it (the
  // next chunk's length field, say): a read would hand that out as payload.
  requireChunk();
  if (count < 0) raiseFailure();
  const std::int64_t end = addOrFail(position_, count);
  underlying_->seek(addOrFail(start_, position_));
  underlying_->read(buffer, count);
  position_ = std::min(end, length_);
}

void ChunkStream::requireChunk() const {
  if (headerRemoved_) raiseFailure();
}

void ChunkStream::write(const void* buffer, std::int32_t count) {
  requireChunk();
  if (count < 0 || position_ < 0) raiseFailure();
  const std::int64_t end = addOrFail(position_, count);
  const std::int64_t at = addOrFail(start_, position_);
  if (end > length_) {
    const std::int64_t grow = end - length_;
    const std::int64_t oldEnd = addOrFail(start_, length_);
    underlying_->seek(oldEnd);
    underlying_->insertBytes(grow);
    // The parent and everything around adjust; this stream grows itself.
    // The bytes extend this chunk (and every view of it), never a chunk
    // inside it that ends here.
    notifyParentInserted(this, oldEnd, grow, start_);
    length_ += grow;
  }
  underlying_->seek(at);
  underlying_->write(buffer, count);
  position_ = end;
}

void ChunkStream::insertBytes(std::int64_t count) {
  requireChunk();
  if (count < 0 || position_ < 0 || position_ > length_) raiseFailure();
  if (count == 0) return;
  addOrFail(addOrFail(start_, length_), count);
  const std::int64_t at = start_ + position_;
  underlying_->seek(at);
  underlying_->insertBytes(count);
  onInserted(this, at, count, start_);
}

void ChunkStream::removeBytes(std::int64_t count) {
  requireChunk();
  if (count < 0 || position_ < 0 || count > length_ - position_) {
    raiseFailure();
  }
  if (count == 0) return;
  const std::int64_t at = start_ + position_;
  underlying_->seek(at);
  underlying_->removeBytes(count);
  onRemoved(this, at, count);
}

void ChunkStream::applyInsertion(std::int64_t at, std::int64_t count,
                                 std::int64_t growLimit) {
  if (headerRemoved_) return;  // the window no longer exists
  // Held at the largest position when a hostile length would carry the end
  // beyond it, so that the window rule never wraps.
  const std::int64_t end = addSaturated(start_, length_);
  if (at < start_) {
    start_ += count;
  } else if (at < end || (at == end && start_ <= growLimit)) {
    // An insertion at the end extends the chunk only when the stream that
    // makes it starts at or before this window (this chunk's own growth,
    // through any view of it, or that of a chunk around it); bytes that a
    // container puts at the end of a chunk inside it lie after that chunk.
    length_ = addSaturated(length_, count);
  }
}

void ChunkStream::applyRemoval(std::int64_t at, std::int64_t count) {
  if (headerRemoved_) return;
  const std::int64_t end = addSaturated(start_, length_);
  const std::int64_t removedEnd = at + count;
  if (at < start_) {
    if (removedEnd <= start_ - kLengthFieldSize) {
      // Before the length field (at most some identifier bytes went): the
      // window moves down, and its length field still lies before it.
      start_ -= count;
    } else {
      // The removal took a byte of the length field (and perhaps more): the
      // chunk is gone, and no length may be written where that field was.
      headerRemoved_ = true;
    }
  } else if (at < end) {
    // Only the part inside the window shrinks it.
    length_ -= std::min(removedEnd, end) - at;
  }
}

void ChunkStream::notifyParentInserted(const ChunkStream* source,
                                       std::int64_t at, std::int64_t count,
                                       std::int64_t growLimit) {
  if (source && parent_) parent_->onInserted(this, at, count, growLimit);
}

void ChunkStream::notifyParentRemoved(const ChunkStream* source,
                                      std::int64_t at, std::int64_t count) {
  if (source && parent_) parent_->onRemoved(this, at, count);
}

void ChunkStream::onInserted(const ChunkStream* source, std::int64_t at,
                             std::int64_t count, std::int64_t growLimit) {
  applyInsertion(at, count, growLimit);
  notifyParentInserted(source, at, count, growLimit);
}

void ChunkStream::onRemoved(const ChunkStream* source, std::int64_t at,
                            std::int64_t count) {
  applyRemoval(at, count);
  notifyParentRemoved(source, at, count);
}

}  // namespace kiv
