// SPDX-License-Identifier: MIT
#include "lang_file_input.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <new>

#include "file_byte_source.h"
#include "resfile/lang_file_reader.h"
#include "tool_error.h"
#include "utf_text.h"

namespace kiv::tool {

LangFileContent readLangFileOrFail(const std::string& path) {
  const WString wide = argumentToWide(path);
  // Through the library's file layer, which refuses what is not a regular
  // file (a FIFO, a directory) at once instead of waiting on it.
  if (!opensForReading(path)) throw ToolError(path, "cannot open the file");
  try {
    return readLangFileContent(wide.c_str());
  } catch (const std::bad_alloc&) {
    throw ToolError(path, "out of memory reading the file");
  } catch (const std::exception&) {
    throw ToolError(path,
                    "not a valid language file (kivlang check tells why)");
  }
}

std::vector<std::uint8_t> readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ToolError(path, "cannot open the file");
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) throw ToolError(path, "cannot read the file");
  return bytes;
}

}  // namespace kiv::tool
