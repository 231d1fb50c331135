// SPDX-License-Identifier: MIT
#include "tags/local_file_search.h"

#include <utility>

#include "platform/dir_listing.h"
#include "platform/path_join.h"

namespace kiv {
namespace {

bool equalsIgnoringAsciiCase(const WString& a, std::size_t aStart,
                             const WString& b) {
  if (a.size() - aStart != b.size()) return false;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (asciiLower(a[aStart + i]) != asciiLower(b[i])) return false;
  }
  return true;
}

// Negative, zero or positive as a sorts before, with or after b, unit by
// unit as unsigned 16-bit values after A-Z are taken as a-z; a name that is
// the start of a longer one sorts first.
int compareNames(const WString& a, const WString& b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned x = asciiLower(a[i]);
    const unsigned y = asciiLower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

LocalFileSearch::LocalFileSearch(const WChar* directory,
                                 const WChar* namePrefix,
                                 const WChar* nameSuffix,
                                 const LangTag& candidate) {
  const WString dir = directoryPrefix(directory, JoinRule::kEmptyIsRoot);
  const WString prefix(namePrefix);
  const WString suffix(nameSuffix);

  WString pattern = dir;
  pattern += prefix;
  pattern += candidate.getPrimarySubtag();
  pattern += u'*';
  pattern += suffix;

  listDirectory(pattern.c_str(), [&](const WChar* listed, bool isDirectory) {
    if (isDirectory) return;
    const WString name(listed);
    if (name.size() < prefix.size() + suffix.size()) return;
    // The listing has matched the prefix already; the suffix is checked
    // here because the pattern's "*" may have taken part of it.
    const std::size_t suffixStart = name.size() - suffix.size();
    if (!equalsIgnoringAsciiCase(name, suffixStart, suffix)) return;
    const WString middle =
        name.substr(prefix.size(), suffixStart - prefix.size());
    if (middle.empty()) return;
    LangTag tag(middle.c_str());
    const std::int32_t score = candidate.matchLength(tag);
    if (score < 1) return;  // the listing is case-blind, tags are not
    WString fullPath = dir;
    fullPath += name;
    insertRanked(std::move(fullPath), name, std::move(tag), score);
  });
}

void LocalFileSearch::insertRanked(WString fullPath, WString fileName,
                                   LangTag tag, std::int32_t score) {
  const std::int32_t count = tag.getCount();
  auto ranksBefore = [&](const LocalFileHit& existing) {
    if (score != existing.score) return score > existing.score;
    if (count != existing.tag.getCount())
      return count < existing.tag.getCount();
    return compareNames(fileName, existing.fileName) < 0;
  };
  auto at = hits_.begin();
  while (at != hits_.end() && !ranksBefore(*at)) ++at;
  hits_.insert(at, LocalFileHit{std::move(fullPath), std::move(fileName),
                                std::move(tag), score});
}

bool LocalFileSearch::advance() {
  if (beforeFirst_) {
    beforeFirst_ = false;
    cursor_ = 0;
  } else if (cursor_ < hits_.size()) {
    ++cursor_;
  }
  return cursor_ < hits_.size();
}

const WChar* LocalFileSearch::currentPath() const {
  if (beforeFirst_ || cursor_ >= hits_.size()) return nullptr;
  return hits_[cursor_].fullPath.c_str();
}

}  // namespace kiv
