// SPDX-License-Identifier: MIT
// The one table of the kinds of source the tool reads, told apart by the
// end of the file's name, whatever its case: every command that takes a
// source asks it which reader a file needs.
//
// To add a format: a reader (and a writer) in this folder, then one row in
// kSourceFormats (source_formats.cc) with its name endings and its reader.
// A row with isBuildSource set is a source of `kivlang build`; every row is
// one of pseudo's and status's.
#pragma once

#include <string>

#include "resfile/lang_file_content.h"

namespace kiv::tool {

enum class SourceKind { kPo, kJson, kLangFile };

struct SourceFormat {
  SourceKind kind;
  // The name endings, lower case, the first as error messages name the
  // kind; null after the last.
  const char* const* endings;
  // Whether `build` takes it as a source of strings (a built language file
  // is none).
  bool isBuildSource;
  // Reads a source of this kind. Raises ToolError (subject `path`) when the
  // reader rejects the file.
  LangFileContent (*read)(const std::string& path);
};

// The row whose ending the name `path` has (ASCII case ignored); null when
// none does.
const SourceFormat* sourceFormatOf(const std::string& path);

// The endings an error names when no row fits, the first of each row's in
// table order: ".po or .json" (build sources only), ".po, .json or
// .kivLang" (every row).
std::string expectedEndings(bool buildSourcesOnly);

// The content of the source at `path` read by its row's reader. Raises
// ToolError (subject `path`) when no row fits or the reader rejects it.
LangFileContent readAnySource(const std::string& path);

}  // namespace kiv::tool
