// SPDX-License-Identifier: MIT
// Test helpers for driving the exports over real files: a per-test
// temporary directory, file writing, string conversion to the interface's
// character type and a count of the process's open descriptors.
#pragma once

#include <filesystem>
#include <string>

#include "kiv_lang.h"
#include "lang_file_layout.h"

namespace kiv::reliability {

using KivString = std::basic_string<kivChar>;

// The units of s as the interface's character type (both are 16 bits).
KivString toKiv(const std::u16string& s);
std::u16string fromKiv(const kivChar* s);

// A fresh directory under the system's temporary directory, removed with
// everything in it on destruction.
class TempDir {
 public:
  explicit TempDir(const std::string& tag);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The directory as the exports take it.
  KivString kivPath() const;
  // Writes (replaces) a file in the directory.
  void write(const std::string& name, const Bytes& bytes) const;

 private:
  std::filesystem::path path_;
};

// The number of descriptors open in this process, or -1 where the platform
// gives no cheap way to count them (then the check is skipped).
int openDescriptorCount();

// Reads a whole file; empty when it cannot be read.
Bytes readFileBytes(const std::filesystem::path& path);

}  // namespace kiv::reliability
