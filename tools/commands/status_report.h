// SPDX-License-Identifier: MIT
// Where each language of a catalog stands against a reference source, for
// `kivlang status`.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "commands/commands.h"
#include "resfile/lang_file_content.h"

namespace kiv::tool {

struct LangStatus {
  std::string tag;
  std::string englishName;
  std::string nativeName;
  std::string path;
  // Distinct non-empty ids of the string table the library loads; of two
  // records with one id the later counts.
  std::size_t messages = 0;
  // Of those, the ones with a local string, and the ones without (fuzzy
  // or untranslated messages are stored with an absent local string).
  std::size_t translated = 0;
  std::size_t untranslated = 0;
  // Reference ids the file lacks, and ids of the file the reference lacks.
  std::size_t missing = 0;
  std::size_t extra = 0;
  // Translated messages whose placeholders differ from the reference text
  // (or from the file's own default text for an extra id).
  std::size_t placeholderFindings = 0;
  // Translated plural messages whose number of forms differs from the
  // file's plural rule (its nplurals; two forms without a rule).
  std::size_t pluralFindings = 0;
  // Reference ids translated, and all reference ids.
  std::size_t referenceTranslated = 0;
  std::size_t referenceTotal = 0;
  // When asked for (compareWithReference's listIds): the ids behind the
  // counts above, the missing ones in the reference's order, the others in
  // the file's.
  std::vector<WString> missingIds;
  std::vector<WString> untranslatedIds;
  std::vector<WString> extraIds;
  std::vector<WString> placeholderIds;
  std::vector<WString> pluralIds;

  // referenceTranslated / referenceTotal, as a share from 0 to 1; 1 for an
  // empty reference.
  double shareTranslated() const;
};

// The records of a reference's loaded string table, one per id (the later
// of two with one id), and where each id stands among them; the empty id
// (a catalog's header) and absent ids are left out. Views into the
// content, which must outlive the index.
struct ReferenceIndex {
  std::vector<const StringRecord*> records;
  std::unordered_map<std::u16string_view, std::size_t> positions;
};
ReferenceIndex indexRecords(const LangFileContent& content);

// The status of one language file's content against the reference's index,
// with the ids behind each count when `listIds` is set. tag, names and
// path are left for the caller to fill in.
LangStatus compareWithReference(const LangFileContent& file,
                                const ReferenceIndex& reference,
                                bool listIds = false);

// One row per language file of the catalog `options` names (as the
// library lists it: prefix and application id applied), against the
// reference source, sorted by tag, with the ids behind the counts when
// `options.messages` is set or the page is HTML. Raises ToolError when the
// directory or the reference cannot be read, or a listed file cannot be
// read whole.
std::vector<LangStatus> collectStatus(const StatusOptions& options);

}  // namespace kiv::tool
