// SPDX-License-Identifier: MIT
// A private temporary directory for the files the tool needs only for one
// run (a copy of standard input, a file built before it is written to a
// device), removed with everything in it when the ScratchDir goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kiv::tool {

class ScratchDir {
 public:
  // Makes a new directory in the system's temporary directory ($TMPDIR or
  // /tmp on POSIX), open to the user alone. Raises ToolError when it
  // cannot.
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The path of `name` inside the directory (the file is not made).
  std::string pathOf(const std::string& name) const;

 private:
  std::string path_;
};

// Every byte of standard input. Raises ToolError when a read fails.
std::vector<std::uint8_t> readStandardInput();

// Writes `bytes` to the file at `path`, which must not exist yet. Raises
// ToolError(`shownName`, ...) when it cannot.
void writeNewFile(const std::string& path,
                  const std::vector<std::uint8_t>& bytes,
                  const std::string& shownName);

// The name standard input has in messages.
inline constexpr const char* kStdinName = "<stdin>";

}  // namespace kiv::tool
