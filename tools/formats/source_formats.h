// SPDX-License-Identifier: MIT
// The one table of the kinds of source the tool reads, told apart by the
// end of the file's name, whatever its case: every command that takes a
// source asks it which reader a file needs.
//
// To add a format: a reader (and a writer) in this folder, then one row in
// kSourceFormats (source_formats.cc) with its name endings and its reader.
// A row with isBuildSource set is a source of `kivlang build`; every row is
// one of pseudo's, status's and the references of check and dump.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/po_reader.h"
#include "resfile/lang_file_content.h"

namespace kiv::tool {

// kBilingual: XLIFF (1.2 or 2.0) and Qt TS, which share one reader that
// tells them apart by the root element.
enum class SourceKind { kPo, kJson, kBilingual, kLangFile };

struct SourceFormat {
  SourceKind kind;
  // The name endings, lower case; null after the last. Error messages name
  // the first `shownEndings` of them.
  const char* const* endings;
  std::size_t shownEndings;
  // Whether `build` takes it as a source of strings (a built language file
  // is none).
  bool isBuildSource;
  // Reads a source of this kind as content. Raises ToolError (subject
  // `path`) when the reader rejects the file.
  LangFileContent (*readContent)(const std::string& path);
  // For the formats whose reader gives a catalog (the content with its
  // language, fuzzy and plural ids and warnings), that reader, with
  // `shownName` in messages; null for the others.
  PoCatalog (*readCatalog)(const std::string& path,
                           const std::string& shownName);
};

// The row whose ending the name `path` has (ASCII case ignored); null when
// none does.
const SourceFormat* sourceFormatOf(const std::string& path);

// The endings an error names when no row fits, each row's shown ones in
// table order: ".po, .json, .xlf, .xliff or .ts" (build sources only), the
// same and ".kivLang" (every row).
std::string expectedEndings(bool buildSourcesOnly);

// The content of the source at `path` read by its row's reader. Raises
// ToolError (subject `path`) when no row fits or the reader rejects it.
LangFileContent readAnySource(const std::string& path);

// What a source read from standard input is, by its first byte after an
// optional UTF-8 byte-order mark (which every reader skips, as it does in a
// file) and white space: "{" a JSON source, "<" an XLIFF or TS file,
// anything else a PO catalog.
enum class StandardInputKind { kJson, kBilingual, kPo };
StandardInputKind kindOfStandardInput(const std::vector<std::uint8_t>& bytes);

// True when `path` names an XLIFF or TS source.
bool isBilingualName(const std::string& path);

// Reads the XLIFF or TS source at `path` (`shownName` in messages) as a
// catalog, with the tag rules of PO; the root element (<xliff> or <TS>)
// decides the reader, so a copy of standard input reads too.
PoCatalog readBilingualFile(const std::string& path,
                            const std::string& shownName);

}  // namespace kiv::tool
