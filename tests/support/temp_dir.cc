// SPDX-License-Identifier: MIT
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace kiv::test {
namespace {

std::string sanitise(std::string name) {
  for (char& ch : name) {
    const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                       (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
    if (!plain) ch = '_';
  }
  return name;
}

std::string testName() {
  const testing::TestInfo* info =
      testing::UnitTest::GetInstance()->current_test_info();
  if (!info) return "kiv_test";
  return sanitise(std::string(info->test_suite_name()) + "." + info->name());
}

}  // namespace

TempDir::TempDir() {
  // A random suffix keeps parallel runs of one test apart.
  std::random_device device;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0;; ++attempt) {
    path_ = base / ("kiv_" + testName() + "_" + std::to_string(device()));
    std::error_code ec;
    if (std::filesystem::create_directories(path_, ec)) return;
    if (attempt > 100)
      throw std::filesystem::filesystem_error("no temp dir", path_, ec);
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::writeFile(const std::string& name,
                                         const Bytes& bytes) const {
  const std::filesystem::path file = path_ / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file;
}

Bytes readFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return Bytes(std::istreambuf_iterator<char>(in),
               std::istreambuf_iterator<char>());
}

std::u16string widePath(const std::filesystem::path& path) {
  return path.u16string();
}

int openDescriptorCount() {
#ifdef _WIN32
  return -1;
#else
  std::error_code ec;
  int count = 0;
  for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end;
       !ec && it != end; it.increment(ec)) {
    ++count;
  }
  return ec ? -1 : count;
#endif
}

}  // namespace kiv::test
