// SPDX-License-Identifier: MIT
// LocalFileSearch: the companion files of one candidate language tag.
//
// A companion file (a help file, a document shipped in several languages)
// is named namePrefix, a language tag, nameSuffix, as manual_de-ch.chm. The
// search lists the directory once, narrowed to names that start with the
// prefix and the candidate's primary subtag, scores each name's tag against
// the candidate and keeps the hits in ranked order, best first.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text.h"
#include "tags/lang_tag.h"

namespace kiv {

// One file found for one candidate tag.
struct LocalFileHit {
  WString fullPath;    // the directory and fileName, joined as the
                       // constructor says
  WString fileName;    // the name as the listing gave it
  LangTag tag;         // parsed from the part between prefix and suffix
  std::int32_t score;  // candidate.matchLength(tag); at least 1
};

class LocalFileSearch {
 public:
  // Runs the whole search: lists `directory` for namePrefix, the
  // candidate's primary subtag, anything, nameSuffix; keeps the files whose
  // name holds a non-empty tag between prefix and suffix (the suffix
  // compared without regard to ASCII case) that scores at least 1 against
  // candidate. The directory joins the names under JoinRule::kEmptyIsRoot
  // (platform/path_join.h): one trailing "\" or "/" is dropped and the path
  // of a hit joins the rest, sys::kPathSeparator and the name, so an empty
  // directory is the root. A missing directory or a listing that finds
  // nothing gives a search without hits.
  // The cursor stands before the first hit.
  // REQUIRES: the texts are not null; the arguments need not outlive the
  // search.
  LocalFileSearch(const WChar* directory, const WChar* namePrefix,
                  const WChar* nameSuffix, const LangTag& candidate);
  LocalFileSearch(const LocalFileSearch&) = delete;
  LocalFileSearch& operator=(const LocalFileSearch&) = delete;

  // The first call moves the cursor to the best hit, each later call to the
  // next one; past the end it stays there. True when the cursor stands on a
  // hit.
  bool advance();

  // The full path of the hit under the cursor, valid while the search
  // lives; null when the cursor stands on no hit.
  // REQUIRES (for a path): the last advance() returned true.
  const WChar* currentPath() const;

 private:
  // Puts a hit in front of the first hit that ranks after it: higher score
  // first; then fewer subtags; then the file name that sorts first, unit by
  // unit with A-Z taken as a-z; full ties keep listing order.
  void insertRanked(WString fullPath, WString fileName, LangTag tag,
                    std::int32_t score);

  std::vector<LocalFileHit> hits_;  // in ranked order
  std::size_t cursor_ = 0;          // index into hits_, once !beforeFirst_
  bool beforeFirst_ = true;
};

}  // namespace kiv
