// SPDX-License-Identifier: MIT
#include "file_byte_source.h"

#include "tool_error.h"

namespace kiv::tool {

FileByteSource::FileByteSource(const std::string& path)
    : path_(path), in_(path, std::ios::binary) {
  if (!in_) throw ToolError(path_, "cannot open the file");
  // The size is taken once, from the stream's position at the end of the file. tellg gives -1 on
  // failure, so a negative end is refused before it can become size_.
  in_.seekg(0, std::ios::end);
  const std::streamoff end = in_.tellg();
  if (!in_ || end < 0) throw ToolError(path_, "cannot read the file");
  size_ = static_cast<std::int64_t>(end);
}

void FileByteSource::read(std::int64_t offset, std::uint8_t* out,
                          std::size_t count) {
  in_.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
  in_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
  // A short read fails here too: the caller gets all count bytes or a ToolError.
  if (!in_ || static_cast<std::size_t>(in_.gcount()) != count) {
    throw ToolError(path_, "cannot read the file");
  }
}

}  // namespace kiv::tool
