// SPDX-License-Identifier: MIT
#include "support/temp_dir.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace kiv::test {
namespace {

// Keeps a label usable as a file name on every platform.
std::string sanitise(std::string name) {
  for (char& ch : name) {
    // Tested byte by byte, without the locale: a two-byte UTF-8 letter becomes two underscores.
    // Dots and separators are replaced too, so the label stays a single path component.
    const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                       (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
    if (!plain) ch = '_';
  }
  return name;
}

void writeAll(const std::filesystem::path& file, const char* data,
              std::size_t size) {
  // Binary mode keeps Windows from translating line ends. Missing parent directories are not
  // created; the open fails instead.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
  // A failed open leaves the stream failed and makes write() do nothing, so this check covers
  // both.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

TempDir::TempDir(const std::string& label) {
  std::random_device device;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  const std::string stem = "kiv_" + sanitise(label) + "_";
  for (int attempt = 0;; ++attempt) {
    path_ = base / (stem + std::to_string(device()));
    std::error_code ec;
    // True only when the directory was newly made. If the name exists already, the answer is false
    // without an error, and the loop draws another suffix, so two objects never share a directory.
    if (std::filesystem::create_directories(path_, ec)) return;
    // Gives up at the 102nd failure, since attempt counts from 0. The destructor does not run
    // after this throw.
    if (attempt > 100)
      throw std::filesystem::filesystem_error("no temp dir", path_, ec);
  }
}

TempDir::~TempDir() {
  // The error_code overload reports failure without throwing a filesystem_error, which would end
  // the program if it left a destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::u16string TempDir::wide() const { return path_.generic_u16string(); }

std::u16string TempDir::wide(const std::u16string& name) const {
  return wide() + u"/" + name;
}

std::filesystem::path TempDir::writeFile(const std::filesystem::path& name,
                                         const Bytes& bytes) const {
  // The name must be relative: operator/ drops path_ when its right side is absolute.
  const std::filesystem::path file = path_ / name;
  writeAll(file, reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return file;
}

std::filesystem::path TempDir::writeFile(const std::filesystem::path& name,
                                         const std::string& bytes) const {
  const std::filesystem::path file = path_ / name;
  writeAll(file, bytes.data(), bytes.size());
  return file;
}

void TempDir::makeDirectory(const std::filesystem::path& name) const {
  std::filesystem::create_directories(path_ / name);
}

std::string TempDir::readFile(const std::filesystem::path& name) const {
  return readFileText(path_ / name);
}

Bytes readFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  // Stream buffer iterators take every byte, whitespace included; each char converts modulo 256,
  // so a byte FF arrives as 255.
  return Bytes(std::istreambuf_iterator<char>(in),
               std::istreambuf_iterator<char>());
}

std::string readFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFileText(const std::filesystem::path& path, const std::string& text) {
  writeAll(path, text.data(), text.size());
}

std::vector<std::string> entryNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // increment(ec) stands in for ++, which would throw. After a failed open the iterator equals
  // end, so the list stays empty.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  // Directory order is unspecified; sorting lets tests compare with a literal list.
  std::sort(names.begin(), names.end());
  return names;
}

std::u16string widePath(const std::filesystem::path& path) {
  // Keeps the separators as they are, unlike TempDir::wide(), which turns them into "/".
  return path.u16string();
}

int openDescriptorCount() {
#ifdef _WIN32
  return -1;
#else
  std::error_code ec;
  int count = 0;
  // The listing holds a descriptor of its own while it runs, and that one is counted too. Compare
  // two results of this function rather than expecting an exact number.
  for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end;
       !ec && it != end; it.increment(ec)) {
    ++count;
  }
  // An error part way gives -1, not a partial count.
  return ec ? -1 : count;
#endif
}

}  // namespace kiv::test
