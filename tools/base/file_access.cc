// SPDX-License-Identifier: MIT
#include "base/file_access.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/tool_error.h"
#include "base/utf_text.h"
#include "stream/file_stream.h"

namespace kiv::tool {

// A path that is not valid UTF-8 raises ToolError from argumentToWide, so an invalid handle is not
// the sole way this fails.
sys::Handle openForReading(const std::string& path) {
  const WString wide = argumentToWide(path);
  return openFileHandle(wide.c_str(), sys::kGenericRead, sys::kFileShareRead,
                        nullptr, sys::kOpenExisting, sys::kFileAttributeNormal,
                        0);
}

bool opensForReading(const std::string& path) {
  // The handle is opened just to learn the answer and is closed before returning; nothing is read
  // through it.
  const sys::Handle h = openForReading(path);
  if (h == sys::kInvalidHandle) return false;
  sys::closeHandle(h);
  return true;
}

std::vector<std::uint8_t> readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ToolError(path, "cannot open the file");
  // The extra parentheses around the first iterator keep this line from being parsed as the
  // declaration of a function.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) throw ToolError(path, "cannot read the file");
  return bytes;
}

void requireDirectory(const std::string& directory) {
  std::error_code ec;
  // With the error code overload a failed query gives false instead of throwing, so it ends in the
  // same message.
  if (!directory.empty() &&
      !std::filesystem::is_directory(std::filesystem::u8path(directory), ec)) {
    throw ToolError(directory, "no such directory");
  }
}

}  // namespace kiv::tool
