// SPDX-License-Identifier: MIT
#include "output/scratch_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "base/tool_error.h"

namespace kiv::tool {
namespace {

constexpr int kAttempts = 16;

std::string hexOf(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (int shift = 60; shift >= 0; shift -= 4)
    out += kDigits[(value >> shift) & 0xF];
  return out;
}

}  // namespace

ScratchDir::ScratchDir() {
  std::error_code error;
  const std::filesystem::path base =
      std::filesystem::temp_directory_path(error);
  if (error)
    throw ToolError("temporary directory",
                    "cannot find the temporary directory");
  std::random_device device;
  std::mt19937_64 generator((std::uint64_t{device()} << 32) ^ device());
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::filesystem::path candidate =
        base / ("kivlang-" + hexOf(generator()));
    // create_directory makes a new directory or reports that one was there:
    // a name another process holds only costs another try.
    if (std::filesystem::create_directory(candidate, error) && !error) {
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace,
                                   error);
      path_ = candidate.string();
      return;
    }
  }
  throw ToolError(base.string(), "cannot make a temporary directory");
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::pathOf(const std::string& name) const {
  return (std::filesystem::path(path_) / name).string();
}

std::vector<std::uint8_t> readStandardInput() {
  // Standard input is in binary mode (the Windows entry point sets it).
  std::vector<std::uint8_t> bytes;
  std::uint8_t piece[65536];
  for (;;) {
    const std::size_t got = std::fread(piece, 1, sizeof piece, stdin);
    bytes.insert(bytes.end(), piece, piece + got);
    if (got < sizeof piece) break;
  }
  if (std::ferror(stdin))
    throw ToolError(kStdinName, "cannot read standard input");
  return bytes;
}

void writeNewFile(const std::string& path,
                  const std::vector<std::uint8_t>& bytes,
                  const std::string& shownName) {
  // The scratch directory is the user's alone, so no other file of this
  // name can appear there.
  if (std::filesystem::exists(path)) {
    throw ToolError(shownName, "cannot make a temporary copy");
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    throw ToolError(shownName, "cannot make a temporary copy");
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed)
    throw ToolError(shownName, "cannot make a temporary copy");
}

}  // namespace kiv::tool
