// SPDX-License-Identifier: MIT
#include "formats/source_input.h"

#include "base/tool_error.h"
#include "base/utf_text.h"
#include "formats/json_format.h"
#include "formats/lang_file_input.h"
#include "formats/po_reader.h"
#include "formats/ts_reader.h"
#include "formats/xliff_reader.h"
#include "formats/xml_tree.h"
#include "platform/text.h"

namespace kiv::tool {
namespace {

// Reads a source as content by testing the end of its name, ignoring ASCII case, against one kind
// after another. readAnySource makes the choice and hands the file to the PO, JSON, bilingual or
// language-file reader. For bilingual files the name only leads to readBilingualFile, where the
// root element picks the TS or XLIFF reader.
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

bool isBilingualName(const std::string& path) {
  return endsWithBlind(path, ".xlf") || endsWithBlind(path, ".xliff") ||
         endsWithBlind(path, ".ts");
}

PoCatalog readBilingualFile(const std::string& path,
                            const std::string& shownName) {
  // The root element, not the name, tells XLIFF from TS.
  const XmlElement root = readXmlFile(path, shownName);
  // The two accepted names are matched with their case as written, unlike the endings of file
  // names.
  const std::string kind = root.localName();
  if (kind != "TS" && kind != "xliff") {
    throw ToolError(
        shownName, "not an XLIFF or TS file (its root is <" + root.name + ">)");
  }
  return catalogOfBilingual(kind == "TS" ? tsMessages(root, shownName)
                                         : xliffMessages(root, shownName),
                            path, shownName);
}

// Each test returns at once, so reaching the end means that no ending fitted and the error is
// raised.
LangFileContent readAnySource(const std::string& path) {
  if (endsWithBlind(path, ".po") || endsWithBlind(path, ".pot")) {
    return readPoFile(path).content;
  }
  if (endsWithBlind(path, ".json")) return readJsonFile(path);
  if (isBilingualName(path)) {
    PoCatalog catalog = readBilingualFile(path, path);
    // The tag a PO source would get, so that a reference's language shows.
    if (!catalog.language.empty()) {
      catalog.content.hasLang = true;
      catalog.content.lang.tagText = utf8ToBuffer(catalog.language);
    }
    // The explicit move avoids a copy, since a member of a local variable is not moved implicitly
    // on return.
    return std::move(catalog.content);
  }
  if (endsWithBlind(path, ".kivlang")) return readLangFileOrFail(path);
  throw ToolError(path,
                  "unknown kind of source (expected .po, .json, .xlf, "
                  ".xliff, .ts or .kivLang)");
}

}  // namespace kiv::tool
