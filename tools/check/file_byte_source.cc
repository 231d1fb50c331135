// SPDX-License-Identifier: MIT
#include "check/file_byte_source.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "base/file_access.h"
#include "base/tool_error.h"
#include "base/utf_text.h"

namespace kiv::tool {
// Opens a file through the library's stream, takes its size once and then reads any range on
// request. Failures the stream raises become a ToolError naming the path.
FileByteSource::FileByteSource(const std::string& path) : path_(path) {
  const sys::Handle h = openForReading(path);
  if (h == sys::kInvalidHandle) throw ToolError(path_, "cannot open the file");
  try {
    file_ = FileStream::create(h);  // closes the handle itself on failure
    size_ = file_->size();
  } catch (const std::exception&) {
    throw ToolError(path_, "cannot read the file");
  }
}

void FileByteSource::read(std::int64_t offset, std::uint8_t* out,
                          std::size_t count) {
  try {
    // One seek serves all the pieces, each read going on where the last ended.
    file_->seek(offset);
    while (count > 0) {
      // The stream takes a 32-bit count: 3221225472 bytes go as 2147483647 and then 1073741825.
      const std::size_t piece = std::min<std::size_t>(
          count, std::numeric_limits<std::int32_t>::max());
      file_->read(out, static_cast<std::int32_t>(piece));
      out += piece;
      count -= piece;
    }
  } catch (const std::exception&) {
    throw ToolError(path_, "cannot read the file");
  }
}

}  // namespace kiv::tool
