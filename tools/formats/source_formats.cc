// SPDX-License-Identifier: MIT
#include "formats/source_formats.h"

#include <vector>

#include "base/tool_error.h"
#include "formats/json_reader.h"
#include "formats/lang_file_input.h"
#include "formats/po_reader.h"
#include "platform/text.h"

namespace kiv::tool {
namespace {

LangFileContent readPoContent(const std::string& path) {
  return readPoFile(path).content;
}

constexpr const char* kPoEndings[] = {".po", ".pot", nullptr};
constexpr const char* kJsonEndings[] = {".json", nullptr};
constexpr const char* kLangFileEndings[] = {".kivLang", nullptr};

constexpr SourceFormat kSourceFormats[] = {
    {SourceKind::kPo, kPoEndings, true, readPoContent},
    {SourceKind::kJson, kJsonEndings, true, readJsonFile},
    {SourceKind::kLangFile, kLangFileEndings, false, readLangFileOrFail},
};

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

const SourceFormat* sourceFormatOf(const std::string& path) {
  for (const SourceFormat& format : kSourceFormats) {
    for (const char* const* ending = format.endings; *ending; ++ending) {
      if (endsWithBlind(path, *ending)) return &format;
    }
  }
  return nullptr;
}

std::string expectedEndings(bool buildSourcesOnly) {
  std::vector<std::string> names;
  for (const SourceFormat& format : kSourceFormats) {
    if (format.isBuildSource || !buildSourcesOnly)
      names.push_back(format.endings[0]);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

LangFileContent readAnySource(const std::string& path) {
  const SourceFormat* format = sourceFormatOf(path);
  if (format == nullptr) {
    throw ToolError(path, "unknown kind of source (expected " +
                              expectedEndings(false) + ")");
  }
  return format->read(path);
}

}  // namespace kiv::tool
