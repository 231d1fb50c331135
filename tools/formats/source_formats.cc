// SPDX-License-Identifier: MIT
#include "formats/source_formats.h"

#include <utility>
#include <vector>

#include "base/tool_error.h"
#include "base/utf_text.h"
#include "formats/json_reader.h"
#include "formats/lang_file_input.h"
#include "formats/ts_reader.h"
#include "formats/xliff_reader.h"
#include "formats/xml_tree.h"
#include "platform/text.h"

namespace kiv::tool {
namespace {

// Chooses a reader for a source by the end of its name, through the table kSourceFormats.
// sourceFormatOf finds the row, and readAnySource calls that row's readContent; expectedEndings
// draws its error text from the same rows. The small wrappers at the top fit the PO and bilingual
// readers to the table's function types. Standard input has no name to go by, so
// kindOfStandardInput looks at its first significant byte instead.
PoCatalog readPoCatalog(const std::string& path, const std::string& shown) {
  return readPoFile(path, shown);
}

LangFileContent readPoContent(const std::string& path) {
  return readPoFile(path).content;
}

LangFileContent readBilingualContent(const std::string& path) {
  PoCatalog catalog = readBilingualFile(path, path);
  // The tag a PO source would get, so that a reference's language shows.
  if (!catalog.language.empty()) {
    catalog.content.hasLang = true;
    catalog.content.lang.tagText = utf8ToBuffer(catalog.language);
  }
  // The move is spelled out because a member of a local variable is not moved implicitly on
  // return; without it the whole content would be copied.
  return std::move(catalog.content);
}

// The null at the end stops the loop in sourceFormatOf, so every list needs one. The row for these
// endings shows just one of them: ".pot" is accepted but not named in errors.
constexpr const char* kPoEndings[] = {".po", ".pot", nullptr};
constexpr const char* kJsonEndings[] = {".json", nullptr};
constexpr const char* kBilingualEndings[] = {".xlf", ".xliff", ".ts", nullptr};
constexpr const char* kLangFileEndings[] = {".kivLang", nullptr};

// Rows are tried from top to bottom, and expectedEndings lists them in this order. A row's
// shownEndings must not exceed its number of endings, or the null would be read as a name.
constexpr SourceFormat kSourceFormats[] = {
    {SourceKind::kPo, kPoEndings, 1, true, readPoContent, readPoCatalog},
    {SourceKind::kJson, kJsonEndings, 1, true, readJsonFile, nullptr},
    {SourceKind::kBilingual, kBilingualEndings, 3, true, readBilingualContent,
     readBilingualFile},
    {SourceKind::kLangFile, kLangFileEndings, 1, false, readLangFileOrFail,
     nullptr},
};

bool endsWithBlind(const std::string& s, const std::string& tail) {
  // Without this check the unsigned subtraction below would wrap around for a name shorter than
  // the ending.
  if (s.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    // The cast through unsigned char keeps bytes above 0x7F from being sign-extended where char is
    // signed.
    if (asciiLower(static_cast<WChar>(
            static_cast<unsigned char>(s[s.size() - tail.size() + i]))) !=
        asciiLower(static_cast<WChar>(static_cast<unsigned char>(tail[i])))) {
      return false;
    }
  }
  return true;
}

}  // namespace

// The result points into the constant table, so it stays valid for the whole run and the caller
// must not free it.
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
    if (!format.isBuildSource && buildSourcesOnly) continue;
    for (std::size_t i = 0; i < format.shownEndings; ++i)
      names.push_back(format.endings[i]);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The separator goes before each name but the first, and the last one gets " or ": with five
    // names, i = 4 gives " or " and 1 to 3 give ", ".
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
  return format->readContent(path);
}

StandardInputKind kindOfStandardInput(const std::vector<std::uint8_t>& bytes) {
  std::size_t first = 0;
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB &&
      bytes[2] == 0xBF) {
    first = 3;
  }
  while (first < bytes.size() &&
         (bytes[first] == ' ' || bytes[first] == '\t' || bytes[first] == '\n' ||
          bytes[first] == '\r')) {
    ++first;
  }
  // Empty input, or input of nothing but a mark and white space, counts as PO. The test must come
  // before bytes[first] is read.
  if (first == bytes.size()) return StandardInputKind::kPo;
  if (bytes[first] == '{') return StandardInputKind::kJson;
  if (bytes[first] == '<') return StandardInputKind::kBilingual;
  return StandardInputKind::kPo;
}

bool isBilingualName(const std::string& path) {
  const SourceFormat* format = sourceFormatOf(path);
  return format != nullptr && format->kind == SourceKind::kBilingual;
}

// Shared by the bilingual row of the table and by callers that have a name of their own to show.
// The error prints the root's full name, while the decision uses its local name.
PoCatalog readBilingualFile(const std::string& path,
                            const std::string& shownName) {
  // The root element, not the name, tells XLIFF from TS.
  const XmlElement root = readXmlFile(path, shownName);
  const std::string kind = root.localName();
  if (kind != "TS" && kind != "xliff") {
    throw ToolError(
        shownName, "not an XLIFF or TS file (its root is <" + root.name + ">)");
  }
  return catalogOfBilingual(kind == "TS" ? tsMessages(root, shownName)
                                         : xliffMessages(root, shownName),
                            path, shownName);
}

}  // namespace kiv::tool
