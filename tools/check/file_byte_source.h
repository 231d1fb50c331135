// SPDX-License-Identifier: MIT
// FileByteSource: the bytes of a file for the checker, read where asked.
#pragma once

#include <cstdint>
#include <string>

#include "check/check_result.h"
#include "stream/file_stream.h"
#include "stream/ref.h"

namespace kiv::tool {

// Reads through the library's own file layer, which opens only regular
// files and never waits: a directory, a FIFO or a device is refused at
// once rather than read or waited on.
class FileByteSource : public ByteSource {
 public:
  // Opens the file at `path`. Raises ToolError (subject `path`, exit 2)
  // when it cannot be opened or its size cannot be told.
  explicit FileByteSource(const std::string& path);

  std::int64_t size() override { return size_; }
  // Raises ToolError (subject the path) when the bytes cannot be read.
  void read(std::int64_t offset, std::uint8_t* out, std::size_t count) override;

 private:
  std::string path_;
  Ref<FileStream> file_;
  std::int64_t size_ = 0;
};

}  // namespace kiv::tool
