// SPDX-License-Identifier: MIT
#include "formats/source_input.h"

#include "base/tool_error.h"
#include "formats/json_format.h"
#include "formats/lang_file_input.h"
#include "formats/po_reader.h"
#include "platform/text.h"

namespace kiv::tool {
namespace {

bool endsWithBlind(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (asciiLower(static_cast<WChar>(
            static_cast<unsigned char>(s[s.size() - tail.size() + i]))) !=
        asciiLower(static_cast<WChar>(static_cast<unsigned char>(tail[i])))) {
      return false;
    }
  }
  return true;
}

}  // namespace

LangFileContent readAnySource(const std::string& path) {
  if (endsWithBlind(path, ".po") || endsWithBlind(path, ".pot")) {
    return readPoFile(path).content;
  }
  if (endsWithBlind(path, ".json")) return readJsonFile(path);
  if (endsWithBlind(path, ".kivlang")) return readLangFileOrFail(path);
  throw ToolError(path,
                  "unknown kind of source (expected .po, .json or .kivLang)");
}

}  // namespace kiv::tool
