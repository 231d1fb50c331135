// SPDX-License-Identifier: MIT
// ChunkParent: the view of a container that the streams opened on its
// chunks hold.
#pragma once

#include <cstdint>

namespace kiv {

class ChunkStream;

class OpenStreamVisitor {
 public:
  // False stops the search.
  virtual bool visit(ChunkStream& stream) = 0;

 protected:
  ~OpenStreamVisitor() = default;
};

class ChunkParent {
 public:
  // The container's own notice handlers (see ResizeListener).
  virtual void onInserted(const ChunkStream* source, std::int64_t at,
                          std::int64_t count, std::int64_t growLimit) = 0;
  virtual void onRemoved(const ChunkStream* source, std::int64_t at,
                         std::int64_t count) = 0;
  // The container's reference count: each child holds one reference.
  virtual void addRef() = 0;
  virtual void release() = 0;
  // Unlinks `child`, which is being destroyed, from the list of open
  // children.
  virtual void detachChild(ChunkStream* child) = 0;
  // Calls visitor.visit for every open stream, anywhere in the file, over
  // the chunk whose payload starts at absolute offset payloadStart (streams
  // over one chunk may have been opened through different containers),
  // until a visit answers false. Streams whose chunk was removed are
  // skipped (the streams below a removed container are not).
  virtual void forEachOpenStream(std::int64_t payloadStart,
                                 OpenStreamVisitor& visitor) = 0;

 protected:
  ~ChunkParent() = default;
};

}  // namespace kiv
