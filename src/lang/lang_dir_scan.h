// SPDX-License-Identifier: MIT
// The catalog scan: which language files of a directory join a manager's
// catalog, and what each catalog entry holds.
#pragma once

#include <memory>
#include <vector>

#include "lang/lang_entry.h"
#include "platform/text.h"
#include "stream/file_stream.h"

namespace kiv {

// Lists directory + namePrefix + "*.kivLang" and appends, in listing order,
// one entry per file that loadLangEntry accepts. The directory joins the
// names under JoinRule::kEmptyIsCurrent (platform/path_join.h): an empty
// directory is the current directory and names go unprefixed; one that
// ends in "\" or "/" keeps it; any other gets the platform's separator
// appended. Directories and names that do not end in ".kivLang" (ASCII
// case-blind) are skipped. A file that cannot be read, belongs to another
// application, or whose reading runs out of memory is left out; the scan
// goes on with the next one. A listing that fails (an I/O error, memory
// running out) keeps the entries accepted so far.
// REQUIRES: directory and namePrefix are not null.
void scanLangDir(std::vector<std::unique_ptr<LangEntry>>& entries,
                 const WChar* directory, const WChar* namePrefix,
                 const WChar* applicationId);

// Reads the header of the language file at path and, when applicationId is
// null or equals the file's application identifier unit for unit (a file
// without one has the empty identifier), fills entry and answers true.
// Every failure, of the file or of memory, answers false; the file is
// closed on every path.
// REQUIRES: path is not null; entry is empty.
bool loadLangEntry(LangEntry& entry, const WChar* path,
                   const WChar* applicationId);
// The same for a file location (see FileLocation); the entry keeps the
// location's path.
bool loadLangEntry(LangEntry& entry, const FileLocation& file,
                   const WChar* applicationId);

// True when name has at least 8 units and its last 8 equal ".kivLang",
// ASCII letters compared without regard to case.
bool hasLangFileExtension(const WChar* name);

}  // namespace kiv
