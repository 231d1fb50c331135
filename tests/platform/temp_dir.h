// SPDX-License-Identifier: MIT
// The platform tests' view of a per-test directory (test::TempDir from
// tests/support): names are UTF-16 as the platform layer takes them.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/text.h"
#include "support/temp_dir.h"

namespace kiv::testing {

class TempDir {
 public:
  TempDir() = default;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return dir_.path(); }

  // The directory, or a name inside it, as a wide path with "/" separators
  // (accepted by both platforms).
  WString wide() const { return path().generic_u16string(); }
  WString wide(const std::u16string& name) const {
    return wide() + u"/" + name;
  }

  // Writes `bytes` into the file `name` (created or replaced).
  void writeFile(const std::u16string& name, const std::string& bytes) const {
    std::ofstream out(path() / std::filesystem::path(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void makeDirectory(const std::u16string& name) const {
    std::filesystem::create_directory(path() / std::filesystem::path(name));
  }
  std::string readFile(const std::u16string& name) const {
    std::ifstream in(path() / std::filesystem::path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  test::TempDir dir_;
};

}  // namespace kiv::testing
