// SPDX-License-Identifier: MIT
#include "stream/chunk_container.h"

#include <algorithm>

#include "platform/failure.h"
#include "stream/checked_math.h"
#include "stream/coding.h"

namespace kiv {
namespace {

constexpr std::int64_t kLengthFieldSize = 8;

}  // namespace

void ChunkContainer::rewind() {
  seek(0);
  clearCurrent();
  curOffset_ = 0;
}

void ChunkContainer::clearCurrent() {
  hasCurrent_ = false;
  curId_ = 0;
  curLength_ = 0;
  curLengthFollowed_ = false;
}

bool ChunkContainer::nextChunk() {
  const std::int64_t p =
      hasCurrent_
          ? addOrFail(addOrFail(curOffset_, curLength_), kChunkHeaderSize)
          : curOffset_;
  seek(p);
  const std::int64_t windowLength = length();
  if (p < 0 || p > windowLength || windowLength - p < kChunkHeaderSize) {
    clearCurrent();
    curOffset_ = p;
    return false;
  }
  curOffset_ = p;
  // The whole header in one read; the position ends at the payload.
  std::uint8_t header[kChunkHeaderSize];
  read(header, static_cast<std::int32_t>(kChunkHeaderSize));
  const FourCC id = decodeU32(header);
  std::int64_t chunkLength = decodeI64(header + 4);
  const std::int64_t payloadStart =
      addOrFail(windowStart(), addOrFail(p, kChunkHeaderSize));

  // An open stream over this chunk knows its live length; the disk lags.
  if (ChunkStream* open = findOpenStream(payloadStart)) {
    chunkLength = open->size();
  }

  // A negative length, or one whose end does not fit, would send the walk
  // backwards or hold it still: the walk ends with a failure.
  if (chunkLength < 0) {
    clearCurrent();
    raiseFailure();
  }
  addOrFail(addOrFail(payloadStart, chunkLength), kChunkHeaderSize);
  curId_ = id;
  curLength_ = chunkLength;
  curLengthFollowed_ = false;
  hasCurrent_ = true;
  return true;
}

template <class T>
Ref<T> ChunkContainer::linkChild(T* child) {
  child->nextSibling_ = firstChild_;
  child->prevSibling_ = nullptr;
  if (firstChild_) firstChild_->prevSibling_ = child;
  firstChild_ = child;
  return Ref<T>::adopt(child);
}

template <class T>
Ref<T> ChunkContainer::openCurrent() {
  const std::int64_t payloadStart =
      addOrFail(windowStart(), addOrFail(curOffset_, kChunkHeaderSize));
  // The new stream must know what the header on disk holds, so that its
  // destruction writes the length exactly when the two differ. curLength
  // may have followed notices since the header was read (the container's
  // own insertions and removals inside the chunk), and another stream over
  // the chunk may have written its length back since: neither tells, the
  // disk does.
  underlying().seek(payloadStart - kLengthFieldSize);
  const std::int64_t stored = readI64(underlying());
  if (!curLengthFollowed_ && findOpenStream(payloadStart) == nullptr) {
    // Nothing changed the chunk since its header was read, so the disk
    // holds its length; it differs from the cursor's only when the header
    // was rewritten in place since (through this container's own bytes).
    // The stream takes the disk's length, so that a stream that is only
    // read never writes, and the walk goes on where the chunk now ends.
    if (stored < 0) raiseFailure();
    addOrFail(addOrFail(payloadStart, stored), kChunkHeaderSize);
    curLength_ = stored;
  }
  T* child = new T(this, underlying(), payloadStart, curLength_);
  child->storedLength_ = stored;
  return linkChild(child);
}

Ref<ChunkStream> ChunkContainer::openChunk() {
  return openCurrent<ChunkStream>();
}

Ref<ChunkContainer> ChunkContainer::openChunkContainer() {
  return openCurrent<ChunkContainer>();
}

void ChunkContainer::detachChild(ChunkStream* child) {
  if (child->prevSibling_)
    child->prevSibling_->nextSibling_ = child->nextSibling_;
  if (child->nextSibling_)
    child->nextSibling_->prevSibling_ = child->prevSibling_;
  if (firstChild_ == child) firstChild_ = child->nextSibling_;
}

bool ChunkContainer::visitBelow(std::int64_t payloadStart,
                                OpenStreamVisitor& visitor) {
  for (ChunkStream* c = firstChild_; c; c = c->nextSibling_) {
    // A container whose own header went may still hold open streams over
    // chunks whose headers are whole: the search goes on below it.
    if (!c->headerRemoved_ && c->windowStart() == payloadStart &&
        !visitor.visit(*c)) {
      return false;
    }
    auto* container = dynamic_cast<ChunkContainer*>(c);
    if (container && !container->visitBelow(payloadStart, visitor))
      return false;
  }
  return true;
}

void ChunkContainer::forEachOpenStream(std::int64_t payloadStart,
                                       OpenStreamVisitor& visitor) {
  // The search starts at the top of the file.
  if (parent_) {
    parent_->forEachOpenStream(payloadStart, visitor);
  } else {
    visitBelow(payloadStart, visitor);
  }
}

ChunkStream* ChunkContainer::findOpenStream(std::int64_t payloadStart) {
  struct First : OpenStreamVisitor {
    ChunkStream* found = nullptr;
    bool visit(ChunkStream& stream) override {
      found = &stream;
      return false;
    }
  } first;
  forEachOpenStream(payloadStart, first);
  return first.found;
}

std::int64_t ChunkContainer::endOfLastChunk() {
  // From the current chunk when there is one (so that appends one after the
  // other do not walk the whole sequence again), else from the start.
  if (!hasCurrent_) curOffset_ = 0;
  while (nextChunk()) {
  }
  // A last chunk whose length runs past the window leaves no place after
  // it inside this container.
  if (curOffset_ > length()) raiseFailure();
  return curOffset_;
}

void ChunkContainer::appendEmptyChunk(FourCC id) {
  requireChunk();
  // The new chunk follows the last whole chunk directly: bytes after it
  // that are too few for a header stay after the new chunk, where the walk
  // still skips them.
  const std::int64_t offset = endOfLastChunk();
  const std::int64_t at = addOrFail(windowStart(), offset);
  addOrFail(addOrFail(windowStart(), length()), kChunkHeaderSize);
  underlying().seek(at);
  underlying().insertBytes(kChunkHeaderSize);
  // The growth limit keeps what ends at `at` inside this container (an open
  // last chunk, the current chunk) at its length: the bytes are a chunk of
  // their own. This container and those around it grow.
  onInserted(this, at, kChunkHeaderSize, windowStart());

  std::uint8_t header[kChunkHeaderSize];
  encodeU32(header, id);
  encodeI64(header + 4, 0);
  underlying().seek(at);
  underlying().write(header, static_cast<std::int32_t>(kChunkHeaderSize));

  curOffset_ = offset;
  curId_ = id;
  curLength_ = 0;
  curLengthFollowed_ = false;
  hasCurrent_ = true;
  seek(offset + kChunkHeaderSize);
}

Ref<ChunkStream> ChunkContainer::appendChunk(FourCC id) {
  appendEmptyChunk(id);
  return openChunk();
}

Ref<ChunkContainer> ChunkContainer::appendChunkContainer(FourCC id) {
  appendEmptyChunk(id);
  return openChunkContainer();
}

void ChunkContainer::applyCursorInsertion(std::int64_t r, std::int64_t count,
                                          std::int64_t growLimit) {
  if (r < 0) return;  // the whole window moved; the cursor is relative to it
  if (hasCurrent_) {
    const std::int64_t h = curOffset_;
    const std::int64_t payloadEnd =
        addSaturated(h + kChunkHeaderSize, curLength_);
    if (r <= h) {
      curOffset_ = addSaturated(curOffset_, count);  // before the chunk
    } else if (r >= h + kChunkHeaderSize &&
               (r < payloadEnd ||
                (r == payloadEnd &&
                 windowStart() + h + kChunkHeaderSize <= growLimit))) {
      curLength_ = addSaturated(curLength_, count);  // inside or at its end
      curLengthFollowed_ = true;
    }
    // Inside the current header, or after the chunk: nothing.
  } else if (r < curOffset_ || (r == curOffset_ && windowStart() < growLimit)) {
    // The resume point follows the bytes inserted before it, and those that
    // a stream inside the chunk that ends there adds to it. Bytes that this
    // container (through any view of it) or a stream around it puts at the
    // resume point (a chunk inserted, appended or written past the end) are
    // the next to be reported, so the resume point stays.
    curOffset_ = addSaturated(curOffset_, count);
  }
}

void ChunkContainer::applyCursorRemoval(std::int64_t r, std::int64_t count) {
  if (r < 0) return;
  if (hasCurrent_) {
    const std::int64_t h = curOffset_;
    const std::int64_t payloadEnd =
        addSaturated(h + kChunkHeaderSize, curLength_);
    if (r < h) {
      if (r + count <= h) {
        curOffset_ -= count;
      } else {
        // The removal ran into the current chunk's header: the chunk is
        // gone, and the walk resumes where the removal began.
        clearCurrent();
        curOffset_ = r;
      }
    } else if (r < h + kChunkHeaderSize) {
      // The removal takes bytes of the current chunk's header: its header is
      // no longer whole, so the cursor no longer stands on a chunk. The next
      // nextChunk reads what now begins at the header's position (after a
      // removal of the whole chunk, the chunk that followed it).
      clearCurrent();
    } else if (r < payloadEnd) {
      curLength_ -= std::min(r + count, payloadEnd) - r;
      curLengthFollowed_ = true;
    }
  } else if (r < curOffset_) {
    curOffset_ -= std::min(count, curOffset_ - r);
  }
}

void ChunkContainer::onInserted(const ChunkStream* source, std::int64_t at,
                                std::int64_t count, std::int64_t growLimit) {
  const bool wasRemoved = headerRemoved();
  const std::int64_t r = at - windowStart();
  applyInsertion(at, count, growLimit);
  if (!wasRemoved) applyCursorInsertion(r, count, growLimit);
  for (ChunkStream* c = firstChild_; c; c = c->nextSibling_) {
    if (c != source) c->onInserted(nullptr, at, count, growLimit);
  }
  notifyParentInserted(source, at, count, growLimit);
}

void ChunkContainer::onRemoved(const ChunkStream* source, std::int64_t at,
                               std::int64_t count) {
  const bool wasRemoved = headerRemoved();
  const std::int64_t r = at - windowStart();
  applyRemoval(at, count);
  if (!wasRemoved && !headerRemoved()) applyCursorRemoval(r, count);
  for (ChunkStream* c = firstChild_; c; c = c->nextSibling_) {
    if (c != source) c->onRemoved(nullptr, at, count);
  }
  notifyParentRemoved(source, at, count);
}

}  // namespace kiv
