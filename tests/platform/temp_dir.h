// A fresh directory per test, removed with everything in it afterwards.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/text.h"

namespace kiv::testing {

class TempDir {
 public:
  TempDir() {
    static std::atomic<unsigned> counter{0};
    const auto stamp =
        std::chrono::steady_clock::now().time_since_epoch().count();
    for (;;) {
      path_ = std::filesystem::temp_directory_path() /
              ("kiv_platform_" + std::to_string(stamp) + "_" +
               std::to_string(counter++));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // The directory, or a name inside it, as a wide path with "/" separators
  // (accepted by both platforms).
  WString wide() const { return path_.generic_u16string(); }
  WString wide(const std::u16string& name) const {
    return wide() + u"/" + name;
  }

  // Writes `bytes` into the file `name` (created or replaced).
  void writeFile(const std::u16string& name, const std::string& bytes) const {
    std::ofstream out(path_ / std::filesystem::path(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void makeDirectory(const std::u16string& name) const {
    std::filesystem::create_directory(path_ / std::filesystem::path(name));
  }
  std::string readFile(const std::u16string& name) const {
    std::ifstream in(path_ / std::filesystem::path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path path_;
};

}  // namespace kiv::testing
