// SPDX-License-Identifier: MIT
#include "lang/lang_man.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "lang/lang_dir_scan.h"
#include "platform/platform.h"
#include "platform/utf_convert.h"
#include "resfile/plural_forms.h"
#include "resfile/plural_rule.h"
#include "resfile/string_entry.h"
#include "resfile/string_table.h"
#include "tags/local_file_search.h"
#include "tags/user_locale.h"

namespace kiv {

namespace {

// The text of a record that answers the count n, for both kinds of text,
// formOf(k) giving the record's form k or null when it has none: a record
// of one text answers form 0 only (other counts are the host's, as for a
// message the catalog lacks: null); a plural message answers as gettext
// does, an index at or past the rule's nplurals, or past the forms the
// message stores, giving form 0.
template <typename FormOf>
auto formToAnswer(const PluralRule& rule, bool plural, std::uint64_t n,
                  FormOf formOf) -> decltype(formOf(0)) {
  const std::uint64_t index = rule.evaluate(n);
  if (!plural) return index == 0 ? formOf(0) : nullptr;
  if (index < rule.formCount()) {
    if (auto form = formOf(index)) return form;
  }
  return formOf(0);
}

}  // namespace

LangMan::LangMan(const WChar* directory, const WChar* namePrefix,
                 const WChar* applicationId, TextForms forms)
    : forms_(forms) {
  scanLangDir(entries_, directory, namePrefix, applicationId);
  makeUtf8Entries();
}

LangMan::LangMan(std::vector<std::unique_ptr<LangEntry>> entries,
                 TextForms forms)
    : forms_(forms), entries_(std::move(entries)) {
  makeUtf8Entries();
}

void LangMan::makeUtf8Entries() {
  if (!hasUtf8()) return;
  utf8Entries_.reserve(entries_.size());
  for (const auto& e : entries_) {
    utf8Entries_.push_back(LangEntryUtf8{
        sys::utf16ToUtf8(e->englishLangName),
        sys::utf16ToUtf8(e->englishSubLangName),
        sys::utf16ToUtf8(e->nativeLangName),
        sys::utf16ToUtf8(e->nativeSubLangName), sys::utf16ToUtf8(e->comment),
        sys::utf16ToUtf8(e->langId)});
  }
}

const char* LangMan::utf8Field(std::int32_t index,
                               std::string LangEntryUtf8::*field) const {
  if (!hasUtf8()) return "";
  return (utf8Entries_[static_cast<std::size_t>(index)].*field).c_str();
}

LangMan::~LangMan() {
  // No member refers into another, so no order is needed for safety; the
  // order is fixed so that it is the one the header states on every
  // standard library. std::vector leaves the order in which it destroys its
  // elements open, so the entries are released here, last to first (the
  // reverse of the scan that made them); the members then go in reverse
  // order of declaration, as the language guarantees.
  while (!entries_.empty()) entries_.pop_back();
}

std::shared_ptr<LangMan::LoadedLang> LangMan::load(
    std::int32_t index, StringTable::Memory spare) const {
  std::shared_ptr<LoadedLang> loaded;
  try {
    loaded = std::make_shared<LoadedLang>(index);
  } catch (...) {
    return nullptr;
  }
  try {
    loaded->file.load(entry(index).filePath.c_str(), std::move(spare));
    loaded->complete = true;
  } catch (...) {
    // The table keeps what the load read before it failed.
  }
  if (hasUtf8()) {
    try {
      loaded->utf8.build(loaded->file);
    } catch (...) {
      // Without its UTF-8 texts the table cannot answer UTF-8 hosts alike.
      loaded->complete = false;
    }
  }
  return loaded;
}

std::shared_ptr<LangMan::LoadedLang> LangMan::chainTable(
    std::int32_t index) const {
  for (const auto& table : fallbacks_) {
    if (table->index == index) return table;
  }
  return nullptr;
}

bool LangMan::setCurrentLang(std::int32_t index) {
  if (index < -1 || index >= getLangCount()) return false;
  // The index is stored and the table dropped before the load, so that a
  // failed selection never leaves the previous language's strings behind.
  // Its memory, when nothing else holds the language, is offered to the
  // load: a large block keeps the pages it was given, and the next
  // language goes into them.
  currentLang_ = index;
  StringTable::Memory spare;
  if (current_ != nullptr && current_.use_count() == 1) {
    spare = current_->file.getStringTable().takeMemory();
  }
  current_.reset();
  if (index == -1) return true;
  if (auto shared = chainTable(index)) {
    current_ = std::move(shared);
    return true;
  }
  current_ = load(index, std::move(spare));
  return current_ != nullptr && current_->complete;
}

bool LangMan::setFallbackLangs(const std::int32_t* indexes,
                               std::int32_t count) {
  if (count < 0 || (count > 0 && indexes == nullptr)) return false;
  std::vector<std::shared_ptr<LoadedLang>> chain;
  try {
    // The chain holds each catalog entry once at most.
    chain.reserve(static_cast<std::size_t>(
        std::min<std::int32_t>(count, getLangCount())));
  } catch (...) {
    return false;
  }
  bool allLoaded = true;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t index = indexes[i];
    if (!isLangIndex(index)) {
      allLoaded = false;
      continue;
    }
    const bool listed =
        std::any_of(chain.begin(), chain.end(),
                    [index](const auto& t) { return t->index == index; });
    if (listed) continue;
    std::shared_ptr<LoadedLang> table =
        current_ != nullptr && current_->index == index && current_->complete
            ? current_
            : chainTable(index);
    if (table == nullptr) table = load(index);
    if (table == nullptr || !table->complete) {
      allLoaded = false;
      continue;
    }
    chain.push_back(std::move(table));
  }
  fallbacks_.swap(chain);
  return allLoaded;
}

std::vector<std::int32_t> LangMan::getFallbackLangs() const {
  std::vector<std::int32_t> indexes;
  for (const auto& table : fallbacks_) indexes.push_back(table->index);
  return indexes;
}

template <typename Answer, typename Probe>
const Answer* LangMan::firstAnswer(Probe probe) const {
  // A miss costs one probe per table: the current one, then each fallback,
  // passing over the current one's place in the chain.
  if (current_ != nullptr) {
    if (const Answer* answer = probe(*current_)) return answer;
  }
  for (const auto& table : fallbacks_) {
    if (table == current_) continue;
    if (const Answer* answer = probe(*table)) return answer;
  }
  return nullptr;
}

const WChar* LangMan::getLocalString(const WChar* stringId,
                                     const WChar* fallbackString) const {
  // Hashed once for the current language and every fallback.
  const StringTable::Key key = StringTable::keyOf(stringId);
  const WChar* found = firstAnswer<WChar>([&key](const LoadedLang& t) {
    const StringEntry* e = t.file.getStringTable().find(key);
    return e == nullptr ? nullptr : e->localString();
  });
  return found == nullptr ? fallbackString : found;
}

const WChar* LangMan::getPluralString(const WChar* stringId, std::uint64_t n,
                                      const WChar* fallbackSingular,
                                      const WChar* fallbackPlural) const {
  const StringTable::Key key = StringTable::keyOf(stringId);
  const WChar* found =
      firstAnswer<WChar>([&key, n](const LoadedLang& t) -> const WChar* {
        const StringEntry* e = t.file.getStringTable().find(key);
        if (e == nullptr || e->localString() == nullptr) return nullptr;
        // The end of the first form, looked for once: it tells whether the
        // local string has several forms, and the later forms follow it.
        const WChar* local = e->localString();
        const std::uint32_t length = e->localLength();
        const std::uint32_t firstEnd = findZeroUnit(local, 0, length);
        return formToAnswer(t.file.getPluralRule(),
                            t.file.isPluralMessage(e, firstEnd < length), n,
                            [=](std::uint64_t k) -> const WChar* {
                              if (k == 0) return local;
                              if (firstEnd >= length) return nullptr;
                              return formIn(local + firstEnd + 1,
                                            length - firstEnd - 1, k - 1);
                            });
      });
  if (found != nullptr) return found;
  return n == 1 ? fallbackSingular : fallbackPlural;
}

const char* LangMan::getLocalStringUtf8(const char* stringId,
                                        const char* fallbackString) const {
  const std::string_view id(stringId);
  const std::uint32_t hash = Utf8Table::hashOf(id);
  const char* found = firstAnswer<char>([id, hash](const LoadedLang& t) {
    const Utf8Table::Item* item = t.utf8.find(id, hash);
    return item == nullptr ? nullptr : t.utf8.form(*item, 0);
  });
  return found == nullptr ? fallbackString : found;
}

const char* LangMan::getPluralStringUtf8(const char* stringId, std::uint64_t n,
                                         const char* fallbackSingular,
                                         const char* fallbackPlural) const {
  const std::string_view id(stringId);
  const std::uint32_t hash = Utf8Table::hashOf(id);
  const char* found =
      firstAnswer<char>([id, hash, n](const LoadedLang& t) -> const char* {
        const Utf8Table::Item* item = t.utf8.find(id, hash);
        if (item == nullptr) return nullptr;
        return formToAnswer(
            t.file.getPluralRule(), item->plural, n,
            [&t, item](std::uint64_t k) { return t.utf8.form(*item, k); });
      });
  if (found != nullptr) return found;
  return n == 1 ? fallbackSingular : fallbackPlural;
}

const WChar* LangMan::getDefaultString(const WChar* stringId) const {
  if (current_ == nullptr) return nullptr;
  const StringEntry* found = current_->file.getStringTable().find(stringId);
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
