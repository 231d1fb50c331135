// SPDX-License-Identifier: MIT
#include "stream/root_container.h"

#include <cstdint>
#include <cstring>

#include "platform/failure.h"
#include "platform/platform.h"
#include "stream/coding.h"
#include "stream/file_stream.h"

namespace kiv {

RootContainer::RootContainer(Stream& stream, std::int64_t start,
                             std::int64_t length, const char* signatureBytes)
    : ChunkContainer(nullptr, stream, start, length) {
  for (int i = 0; i < kSignatureSize && signatureBytes[i] != '\0'; ++i) {
    signatureText_[i] = signatureBytes[i];
  }
}

Ref<RootContainer> RootContainer::open(Stream& stream) {
  // The whole header in one read: a stream cut short anywhere in it fails
  // the read, as it would fail the read of either field.
  std::uint8_t header[kFileHeaderSize];
  stream.read(header, static_cast<std::int32_t>(kFileHeaderSize));
  char signatureBytes[kSignatureSize];
  std::memcpy(signatureBytes, header, kSignatureSize);
  const std::int64_t contentLength = decodeI64(header + kSignatureSize);
  const std::int64_t start = stream.tell();
  return Ref<RootContainer>::adopt(
      new RootContainer(stream, start, contentLength, signatureBytes));
}

Ref<RootContainer> RootContainer::create(Stream& stream,
                                         const char (&signature)[9]) {
  char signatureBytes[kSignatureSize] = {};
  for (int i = 0; i < kSignatureSize && signature[i] != '\0'; ++i) {
    signatureBytes[i] = signature[i];
  }
  stream.write(signatureBytes, kSignatureSize);
  writeI64(stream, 0);
  const std::int64_t start = stream.tell();
  return Ref<RootContainer>::adopt(
      new RootContainer(stream, start, 0, signatureBytes));
}

Ref<RootContainer> openContainerFile(const WChar* path) {
  FileLocation file;
  file.path = path;
  return openContainerFile(file);
}

Ref<RootContainer> openContainerFile(const FileLocation& file) {
  const sys::Handle handle = openFileHandle(
      file, sys::kGenericRead, sys::kFileShareRead, nullptr, sys::kOpenExisting,
      sys::kFileAttributeNormal, sys::kInvalidHandle);
  if (handle == sys::kInvalidHandle) raiseFailure();
  // The Ref releases the file stream (closing the file) when open raises;
  // on success the container holds the only other reference.
  const Ref<FileStream> stream = FileStream::create(handle);
  return RootContainer::open(*stream);
}

}  // namespace kiv
