// SPDX-License-Identifier: MIT
// RootContainer: the container of a whole file, and openContainerFile.
//
// A file begins with a 16-byte header: an 8-byte signature (ASCII, no
// terminator) and the content length (signed 64-bit little-endian), followed
// by the content, a sequence of chunks (see ChunkContainer). Bytes beyond
// the content are ignored. Neither the signature nor the fit of the content
// inside the file is tested here.
#pragma once

#include <cstdint>

#include "platform/text.h"
#include "stream/chunk_container.h"
#include "stream/file_stream.h"
#include "stream/ref.h"
#include "stream/stream.h"

namespace kiv {

// The file header: the signature's bytes, then the content length.
inline constexpr int kSignatureSize = 8;
inline constexpr std::int64_t kFileHeaderSize = kSignatureSize + 8;

class RootContainer : public ChunkContainer {
 public:
  // Reads the file header at the stream's position and returns the
  // container over the content that follows it. The container holds its own
  // reference on `stream`, so the caller may release its own right after.
  // Raises the generic failure when the header cannot be read.
  static Ref<RootContainer> open(Stream& stream);

  // Writes a new file header with `signature` (its first 8 characters) and
  // content length 0 at the stream's position, and returns the container
  // over the (empty) content; chunks are then added with appendChunk.
  // Raises the generic failure when the header cannot be written.
  static Ref<RootContainer> create(Stream& stream, const char (&signature)[9]);

  // The signature: the 8 bytes of the header up to the first zero byte,
  // zero-terminated. Valid as long as the container.
  const char* signature() const { return signatureText_; }

 private:
  RootContainer(Stream& stream, std::int64_t start, std::int64_t length,
                const char* signatureBytes);
  ~RootContainer() override = default;

  char signatureText_[9] = {};
};

// Opens the file at `path` read-only (shared for reading) and returns its
// RootContainer, which holds the only reference on the file stream: the
// file is closed when the container and every stream opened from it are
// released. Raises the generic failure when the file cannot be opened or
// its header cannot be read; no handle stays open then. The signature is
// not compared.
Ref<RootContainer> openContainerFile(const WChar* path);
// The same for a file location (see FileLocation).
Ref<RootContainer> openContainerFile(const FileLocation& file);

}  // namespace kiv
