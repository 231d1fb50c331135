// SPDX-License-Identifier: MIT
// Files the tool reads whole or opens through the library's file layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace kiv::tool {

// A handle on the file at `path`, opened for reading through the library's
// file layer, which opens only regular files and never waits: a directory,
// a FIFO or a device is refused at once rather than read or waited on.
// sys::kInvalidHandle when it cannot be opened; the caller closes any other.
sys::Handle openForReading(const std::string& path);

// Whether the file at `path` opens for reading through the library's file
// layer (a regular file that can be read), without waiting.
bool opensForReading(const std::string& path);

// Raises ToolError(directory, "no such directory") unless `directory` is
// empty (the current one) or names a directory. The library answers a
// missing directory with an empty catalog; for a person at a prompt that is
// almost always a mistyped path. The name is UTF-8 on every system, Windows
// included, where a narrow path would be taken in the ANSI code page.
void requireDirectory(const std::string& directory);

// Every byte of the file at `path`. Raises ToolError (exit 2) when it
// cannot be read.
std::vector<std::uint8_t> readFileBytes(const std::string& path);

}  // namespace kiv::tool
