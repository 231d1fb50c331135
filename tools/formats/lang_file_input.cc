// SPDX-License-Identifier: MIT
#include "formats/lang_file_input.h"

#include <cstdio>
#include <exception>
#include <new>

#include "base/file_access.h"
#include "base/tool_error.h"
#include "base/utf_text.h"
#include "resfile/lang_file_reader.h"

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

}  // namespace kiv::tool
