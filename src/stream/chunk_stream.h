// SPDX-License-Identifier: MIT
// ChunkStream: a stream over the payload of one chunk, a window of the
// underlying stream.
//
// Position p of a ChunkStream is byte start + p of the underlying stream:
// the windows of all levels are absolute offsets into the one underlying
// stream (the file), not streams stacked on their parents. Chunk streams are
// opened by a ChunkContainer (openChunk) and destroyed by their last
// release().
//
// Writing side. A write inside the payload overwrites bytes. A write that
// reaches past the end, insertBytes and removeBytes insert or remove bytes
// in the underlying stream and announce the change (a notice) to every
// other open stream of the file, which adjusts its window; see
// ResizeListener. The new length reaches the chunk header on disk when the
// stream is destroyed, or earlier through flush().
#pragma once

#include <cstdint>

#include "stream/chunk_parent.h"
#include "stream/ref.h"
#include "stream/resize_listener.h"
#include "stream/stream.h"

namespace kiv {

class ChunkContainer;

class ChunkStream : public Stream, public ResizeListener {
 public:
  void addRef() override;
  // The last release writes a changed length back (a failure there is
  // swallowed: call flush() first to see it), unlinks the stream from its
  // parent and releases the parent and the underlying stream.
  void release() override;
  // The position relative to the payload's start.
  std::int64_t tell() override { return position_; }
  // The payload's current length.
  std::int64_t size() override { return length_; }
  // Any value is accepted; a position outside the payload is checked only by
  // the access that uses it.
  void seek(std::int64_t position) override { position_ = position; }

  // Writes at the position. Where the write ends past the payload's end, the
  // payload first grows by the difference (bytes inserted at its end, which
  // moves everything behind it) and the parent is told; this stream's own
  // handler is not called, so a container writing past its end adds bytes
  // after its last chunk without touching its cursor or children.
  // REQUIRES: count >= 0; the stream's chunk has not been removed.
  void write(const void* buffer, std::int32_t count) override;

  // Reads count bytes at the position, not limited to the payload: a read
  // past its end returns the bytes that follow it in the underlying stream
  // (and fails at the end of that). The position then stops at the
  // payload's end.
  // REQUIRES: the stream's chunk has not been removed (otherwise the generic
  // failure, nothing read).
  void read(void* buffer, std::int32_t count) override;

  // Opens a gap of count bytes at the position; the chunk and every
  // enclosing one grow by count. The position stays.
  // REQUIRES: 0 <= tell() <= size(), count >= 0; the chunk has not been
  // removed (otherwise the generic failure, nothing changed).
  void insertBytes(std::int64_t count) override;

  // Removes count bytes at the position; the chunk and every enclosing one
  // shrink by count. The position stays.
  // REQUIRES: 0 <= tell(), 0 <= count <= size() - tell(); the chunk has not
  // been removed (otherwise the generic failure, nothing changed).
  void removeBytes(std::int64_t count) override;

  // Window rule for a notice, then the notice is passed to the parent when
  // it came with a source.
  void onInserted(const ChunkStream* source, std::int64_t at,
                  std::int64_t count, std::int64_t growLimit) override;
  void onRemoved(const ChunkStream* source, std::int64_t at,
                 std::int64_t count) override;

  // Absolute offset of the payload's first byte in the underlying stream.
  std::int64_t windowStart() const { return start_; }

  // True once a removal took this stream's chunk with its header out of the
  // file; such a stream writes nothing back and refuses further reads and
  // changes.
  bool headerRemoved() const { return headerRemoved_; }

  // Writes the length into the chunk header on disk now if it changed
  // (the file header's content length for a RootContainer). Raises the
  // generic failure when the write fails.
  void flush() { writeBackLength(); }

 protected:
  // A stream over [start, start + length) of `underlying`, holding one
  // reference for its creator, and one on the parent (may be null) and on
  // the underlying stream.
  ChunkStream(ChunkParent* parent, Stream& underlying, std::int64_t start,
              std::int64_t length);
  // Runs when the last reference goes; never throws.
  ~ChunkStream() override;

  ChunkStream(const ChunkStream&) = delete;
  ChunkStream& operator=(const ChunkStream&) = delete;

  Stream& underlying() const { return *underlying_; }
  std::int64_t length() const { return length_; }

  // The window rule: adjusts start and length to an insertion or removal
  // in the underlying stream.
  void applyInsertion(std::int64_t at, std::int64_t count,
                      std::int64_t growLimit);
  void applyRemoval(std::int64_t at, std::int64_t count);

  // Passes a notice with a source on to the parent, with this stream as the
  // source.
  void notifyParentInserted(const ChunkStream* source, std::int64_t at,
                            std::int64_t count, std::int64_t growLimit);
  void notifyParentRemoved(const ChunkStream* source, std::int64_t at,
                           std::int64_t count);

  // Raises the generic failure when the stream may not read or change the
  // file (its chunk's header was removed).
  void requireChunk() const;

 private:
  friend class ChunkContainer;

  void writeBackLength();

  ChunkParent* parent_;
  Ref<Stream> underlying_;
  std::int64_t start_;
  std::int64_t length_;
  std::int64_t position_ = 0;
  std::int64_t storedLength_;
  std::int32_t refCount_ = 1;
  // Links in the parent's list of open children (no references).
  ChunkStream* nextSibling_ = nullptr;
  ChunkStream* prevSibling_ = nullptr;
  bool headerRemoved_ = false;
};

}  // namespace kiv
