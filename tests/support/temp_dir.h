// SPDX-License-Identifier: MIT
// Temporary files for tests, and a count of the process's open descriptors.
#pragma once

#include <filesystem>
#include <string>

#include "support/fixture_builder.h"

namespace kiv::test {

// A fresh directory under the system's temporary directory, named after the
// running test (GoogleTest's current test, when there is one) and removed
// with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `bytes` to the file `name` inside the directory (replacing it)
  // and returns its full path.
  std::filesystem::path writeFile(const std::string& name,
                                  const Bytes& bytes) const;

 private:
  std::filesystem::path path_;
};

// The whole content of a file; empty when it cannot be read.
Bytes readFileBytes(const std::filesystem::path& path);

// A path as the library takes it: UTF-16 units, zero-terminated by
// std::u16string::c_str().
std::u16string widePath(const std::filesystem::path& path);

// The number of open file descriptors of this process (POSIX: the entries
// of /proc/self/fd), or -1 where that cannot be counted (Windows); a test
// skips its leak check then.
int openDescriptorCount();

}  // namespace kiv::test
