// SPDX-License-Identifier: MIT
#include "lang/lang_man.h"

#include <cstdint>
#include <utility>

#include "lang/lang_dir_scan.h"
#include "platform/platform.h"
#include "resfile/plural_forms.h"
#include "resfile/plural_rule.h"
#include "resfile/string_entry.h"
#include "resfile/string_table.h"
#include "tags/local_file_search.h"
#include "tags/user_locale.h"

namespace kiv {

LangMan::LangMan(const WChar* directory, const WChar* namePrefix,
                 const WChar* applicationId) {
  scanLangDir(entries_, directory, namePrefix, applicationId);
}

LangMan::LangMan(std::vector<std::unique_ptr<LangEntry>> entries)
    : entries_(std::move(entries)) {}

LangMan::~LangMan() {
  // No member refers into another, so no order is needed for safety; the
  // order is fixed so that it is the one the header states on every
  // standard library. std::vector leaves the order in which it destroys its
  // elements open, so the entries are released here, last to first (the
  // reverse of the scan that made them); the members then go in reverse
  // order of declaration, as the language guarantees.
  while (!entries_.empty()) entries_.pop_back();
}

bool LangMan::setCurrentLang(std::int32_t index) {
  if (index < -1 || index >= getLangCount()) return false;
  // The index is stored and the table emptied before the load, so that a
  // failed selection never leaves the previous language's strings behind.
  currentLang_ = index;
  resourceFile_.getStringTable().clear();
  if (index == -1) return true;
  try {
    resourceFile_.load(entry(index).filePath.c_str());
  } catch (...) {
    return false;
  }
  return true;
}

const WChar* LangMan::getLocalString(const WChar* stringId,
                                     const WChar* fallbackString) const {
  const StringEntry* found = resourceFile_.getStringTable().find(stringId);
  if (found == nullptr || found->localString() == nullptr) {
    return fallbackString;
  }
  return found->localString();
}

const WChar* LangMan::getPluralString(const WChar* stringId, std::uint64_t n,
                                      const WChar* fallbackSingular,
                                      const WChar* fallbackPlural) const {
  const WChar* fallback = n == 1 ? fallbackSingular : fallbackPlural;
  const StringEntry* found = resourceFile_.getStringTable().find(stringId);
  if (found == nullptr || found->localString() == nullptr) return fallback;
  const PluralRule& rule = resourceFile_.getPluralRule();
  const std::uint64_t index = rule.evaluate(n);
  const std::uint32_t* forms = resourceFile_.pluralForms(found);
  if (forms == nullptr) {
    // A record of one text answers form 0 only; other counts are the
    // host's, as for a message the catalog lacks.
    return index == 0 ? found->localString() : fallback;
  }
  // A plural message answers as gettext does: an index at or past the
  // rule's nplurals, or past the forms the message stores, gives form 0.
  const WChar* form =
      formAt(found->localString(), forms, index < rule.formCount() ? index : 0);
  return form == nullptr ? found->localString() : form;
}

const WChar* LangMan::getDefaultString(const WChar* stringId) const {
  const StringEntry* found = resourceFile_.getStringTable().find(stringId);
  return found == nullptr ? nullptr : found->defaultString();
}

std::int32_t LangMan::findLangWithMatchingID(const WChar* languageTag) const {
  const LangTag query(languageTag);
  std::int32_t best = 0;
  std::int32_t result = -1;
  for (std::int32_t i = 0; i < getLangCount(); ++i) {
    const LangTag& tag = entry(i).tag;
    const std::int32_t score = query.matchLength(tag);
    if (score <= 0 || score < best) continue;
    if (score > best) {
      best = score;
      result = i;
    } else if (query.getCount() < tag.getCount()) {
      // On a tie, an entry that extends the query takes the place of the
      // earlier choice.
      result = i;
    }
  }
  return result;
}

const WChar* LangMan::findLocalFile(const WChar* directory,
                                    const WChar* namePrefix,
                                    const WChar* nameSuffix,
                                    const WChar* fallbackTag) {
  return findLocalFile(directory, namePrefix, nameSuffix, fallbackTag,
                       userLocaleTag(sys::getUserDefaultLCID()));
}

const WChar* LangMan::findLocalFile(const WChar* directory,
                                    const WChar* namePrefix,
                                    const WChar* nameSuffix,
                                    const WChar* fallbackTag,
                                    const LangTag& userLocale) {
  std::vector<LangTag> candidates;
  if (currentLang_ != -1) candidates.push_back(entry(currentLang_).tag);
  if (!userLocale.isEmpty()) candidates.push_back(userLocale);
  if (fallbackTag != nullptr) candidates.emplace_back(fallbackTag);
  candidates.emplace_back(u"en-us");

  // The first candidate with any file decides, even if a later one would
  // score higher; duplicates are searched again.
  for (const LangTag& candidate : candidates) {
    LocalFileSearch search(directory, namePrefix, nameSuffix, candidate);
    if (search.advance()) {
      localFilePath_ = search.currentPath();
      return localFilePath_.c_str();
    }
  }
  return nullptr;
}

}  // namespace kiv
