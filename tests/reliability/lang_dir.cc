// SPDX-License-Identifier: MIT
#include "lang_dir.h"

#include <atomic>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace kiv::reliability {

// Copies unit for unit, zero units included, while fromKiv stops at the first zero: u"a\0b" passed
// through both comes back as u"a".
KivString toKiv(const std::u16string& s) {
  KivString out;
  out.reserve(s.size());
  for (char16_t c : s) out.push_back(static_cast<kivChar>(c));
  return out;
}

std::u16string fromKiv(const kivChar* s) {
  std::u16string out;
  for (; *s; ++s) out.push_back(static_cast<char16_t>(*s));
  return out;
}

// The random number keeps concurrent processes apart; the serial keeps names distinct within one
// process.
TempDir::TempDir(const std::string& tag) {
  static std::atomic<unsigned> serial{0};
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto p = base / ("kiv-" + tag + "-" + std::to_string(rd()) + "-" +
                     std::to_string(serial++));
    std::error_code ec;
    // Gives false without an error when the directory already exists, so a taken name leads to
    // another attempt, never to a shared directory.
    if (std::filesystem::create_directory(p, ec)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  // The error_code overload reports a failed removal here instead of throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

KivString TempDir::kivPath() const {
  const std::string s = path_.string();
  return KivString(s.begin(), s.end());
}

void TempDir::write(const std::string& name, const Bytes& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

int openDescriptorCount() {
#if defined(__linux__)
  std::error_code ec;
  int n = 0;
  // The listing's own descriptor is counted too, equally in every call, so differences between two
  // counts stay exact.
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++n;
  return ec ? -1 : n;
#else
  return -1;
#endif
}

// A file that cannot be opened gives empty bytes, not an exception.
Bytes readFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)),
               std::istreambuf_iterator<char>());
}

}  // namespace kiv::reliability
