// SPDX-License-Identifier: MIT
// Reading the kivlang JSON form of a language file (docs/kivlang.md
// describes it).
//
// Header fields at the top level ("tag", "nativeLang", "nativeSubLang",
// "app", "appExtra", "comment", "pluralForms"; a key that is there, even
// with null, makes its chunk present), then the strings either as "strings", an
// object from id to a local string or to {"local", "default", "extra",
// "value"}, or as "tables", a list of string tables with their "rsid", "lang"
// and "records" (null for a table without a "data" chunk). Everywhere null
// stands for an absent string. A plural message's "local" is the list of its
// forms and its "default" the pair [msgid, msgid_plural] (each list is its
// parts joined by zero units).
#pragma once

#include <string>

#include "resfile/lang_file_content.h"

namespace kiv::tool {

// Reads a JSON source. Raises ToolError (subject `path`) when the file
// cannot be read, is not JSON, or does not have the form above.
LangFileContent readJsonFile(const std::string& path);

// Parses JSON text; `subject` names it in errors.
LangFileContent parseJsonContent(const std::string& text,
                                 const std::string& subject);

}  // namespace kiv::tool
