// ChunkParent: the view of a container that the streams opened on its
// chunks hold.
#pragma once

#include <cstdint>

namespace kiv {

class ChunkStream;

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
  // The length of the open stream, anywhere in the file, whose payload
  // starts at absolute offset payloadStart, into *length; false when none
  // is open. Lengths on disk lag behind while a stream over the chunk has
  // changed it.
  virtual bool findLiveLength(std::int64_t payloadStart,
                              std::int64_t* length) = 0;

 protected:
  ~ChunkParent() = default;
};

}  // namespace kiv
