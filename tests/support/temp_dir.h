// SPDX-License-Identifier: MIT
// Temporary files for tests, fuzzers and benchmarks, and a count of the
// process's open descriptors.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/fixture_builder.h"

namespace kiv::test {

// A fresh directory under the system's temporary directory, named after
// `label` and a random suffix (parallel runs stay apart), and removed with
// everything in it on destruction.
class TempDir {
 public:
  explicit TempDir(const std::string& label = "kiv_test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // The directory, or a name inside it, as a UTF-16 path with "/"
  // separators (accepted by both platforms).
  std::u16string wide() const;
  std::u16string wide(const std::u16string& name) const;

  // Writes the bytes to the file `name` inside the directory (created or
  // replaced) and returns its full path. Throws when the file cannot be
  // written.
  std::filesystem::path writeFile(const std::filesystem::path& name,
                                  const Bytes& bytes) const;
  std::filesystem::path writeFile(const std::filesystem::path& name,
                                  const std::string& bytes) const;
  // Creates the directory `name` (and any missing parents) inside this one.
  void makeDirectory(const std::filesystem::path& name) const;
  // The content of the file `name` inside the directory; empty when it
  // cannot be read.
  std::string readFile(const std::filesystem::path& name) const;

 private:
  std::filesystem::path path_;
};

// The whole content of a file; empty when it cannot be read.
Bytes readFileBytes(const std::filesystem::path& path);
std::string readFileText(const std::filesystem::path& path);
// Writes `text` to the file (created or replaced); throws when it cannot.
void writeFileText(const std::filesystem::path& path, const std::string& text);

// The names of the entries of `dir`, sorted; empty when it cannot be
// listed.
std::vector<std::string> entryNames(const std::filesystem::path& dir);

// A path as the library takes it: UTF-16 units in the platform's own
// separators, zero-terminated by std::u16string::c_str().
std::u16string widePath(const std::filesystem::path& path);

// The number of open file descriptors of this process (POSIX: the entries
// of /proc/self/fd), or -1 where that cannot be counted (Windows); a test
// skips its leak check then.
int openDescriptorCount();

}  // namespace kiv::test
