// SPDX-License-Identifier: MIT
// ChunkContainer: a chunk stream whose payload is a sequence of chunks,
// walked with a cursor.
//
// A chunk is a 12-byte header (a FourCC identifier, then the payload length
// as a signed 64-bit little-endian value) followed by its payload; chunks
// follow each other without gaps, and the sequence ends where the window
// ends (fewer than 12 bytes left hold no chunk). The container is itself a
// stream over its raw payload; the walk moves that stream's position.
//
// A container has one cursor: two interleaved walks over one container
// disturb each other; a nested walk uses the container opened for it.
// Streams opened on its chunks hold a reference on it, so it lives as long
// as any of them; it holds none on them, only the list of open children.
#pragma once

#include <cstdint>

#include "stream/chunk_parent.h"
#include "stream/chunk_stream.h"
#include "stream/four_cc.h"
#include "stream/ref.h"

namespace kiv {

// The size of a chunk header: the identifier, then the payload length.
inline constexpr std::int64_t kChunkHeaderSize = 12;

class ChunkContainer : public ChunkStream, public ChunkParent {
 public:
  void addRef() override { ChunkStream::addRef(); }
  void release() override { ChunkStream::release(); }

  // Puts the cursor before the first chunk.
  void rewind();

  // Moves the cursor to the next chunk: the one after the current chunk's
  // payload, or the one at the resume point when there is no current chunk
  // (the first after rewind(); the same position again after the walk has
  // ended). True if there is one. While a stream opened anywhere on that
  // chunk is open, the chunk's length is taken from it, not from the disk,
  // where it lags behind until the stream is destroyed.
  // Raises the generic failure when the underlying stream fails (a header
  // cut short by the end of the file), and when a header gives a negative
  // length or one whose end does not fit in 64 bits: such a walk could
  // otherwise run backwards or stand still.
  bool nextChunk();

  // The current chunk's identifier; 0 when there is none.
  FourCC chunkId() const { return curId_; }
  // The current chunk's payload length; 0 when there is none.
  std::int64_t chunkLength() const { return curLength_; }

  // A new stream over the current chunk's payload, or a new container with
  // its cursor rewound. The caller holds the one reference of the result.
  // The stream learns the length that the chunk's header holds on disk
  // (one read of its 8 bytes), so that its destruction writes the length
  // back exactly when the two differ. Its own length is the live one (that
  // of an open stream over the chunk, or the cursor's after insertions or
  // removals inside the chunk), else the disk's: a header rewritten in
  // place since the cursor read it counts as it now stands, and the cursor
  // takes that length too. Raises the generic failure when that read fails,
  // and, for the disk's length, as nextChunk does on a bad length.
  // REQUIRES: the cursor stands on a chunk (nextChunk() returned true last);
  // not checked.
  Ref<ChunkStream> openChunk();
  Ref<ChunkContainer> openChunkContainer();

  // Appends a new, empty chunk `id` (12-byte header, length 0) directly
  // after this container's last whole chunk, and opens it. The container
  // and the chunks enclosing it grow by 12 bytes; an open stream or a
  // cursor's current chunk that ends at the same offset keeps its length.
  // Bytes after the last chunk that are too few to hold a header stay after
  // the new chunk, where the walk skips them. The last chunk is found by
  // walking on from the current chunk (from the start when there is none);
  // the cursor stands on the new chunk afterwards. The caller holds the one
  // reference of the result; writing to it past its end grows it and every
  // enclosing container as usual.
  // Raises the generic failure, the file unchanged, when this container's
  // chunk has been removed, when the walk fails (see nextChunk), and when
  // the last chunk's length runs past the end of this container.
  Ref<ChunkStream> appendChunk(FourCC id);
  Ref<ChunkContainer> appendChunkContainer(FourCC id);

  // Window rule, then cursor rule, then the notice goes to every open child
  // except the source, and to the parent when it came with a source.
  void onInserted(const ChunkStream* source, std::int64_t at,
                  std::int64_t count, std::int64_t growLimit) override;
  void onRemoved(const ChunkStream* source, std::int64_t at,
                 std::int64_t count) override;

  void detachChild(ChunkStream* child) override;
  void forEachOpenStream(std::int64_t payloadStart,
                         OpenStreamVisitor& visitor) override;

 protected:
  ChunkContainer(ChunkParent* parent, Stream& underlying, std::int64_t start,
                 std::int64_t length)
      : ChunkStream(parent, underlying, start, length) {}
  ~ChunkContainer() override = default;

 private:
  // Links a freshly built child first in the list and hands it out.
  template <class T>
  Ref<T> linkChild(T* child);
  // Opens a stream of type T over the current chunk's payload.
  template <class T>
  Ref<T> openCurrent();
  // Visits this container's open children and their descendants; false
  // when the visitor stopped the search.
  bool visitBelow(std::int64_t payloadStart, OpenStreamVisitor& visitor);
  // The open stream over the chunk at payloadStart, if any.
  ChunkStream* findOpenStream(std::int64_t payloadStart);
  // Walks to the end of the sequence; the offset just after the last whole
  // chunk.
  std::int64_t endOfLastChunk();
  // Writes the header of a new empty chunk after the last whole chunk.
  void appendEmptyChunk(FourCC id);

  void applyCursorInsertion(std::int64_t r, std::int64_t count,
                            std::int64_t growLimit);
  void applyCursorRemoval(std::int64_t r, std::int64_t count);
  void clearCurrent();

  ChunkStream* firstChild_ = nullptr;
  FourCC curId_ = 0;
  std::int64_t curLength_ = 0;
  std::int64_t curOffset_ = 0;
  // True once a notice changed curLength_ since the header was read: the
  // disk's length then lags behind the cursor's.
  bool curLengthFollowed_ = false;
  bool hasCurrent_ = false;
};

}  // namespace kiv
