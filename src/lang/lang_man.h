// SPDX-License-Identifier: MIT
// LangMan: the language manager behind the handle of the exported interface.
//
// A manager owns a catalog of language files found once, at construction,
// in one directory; one ResourceFile holding the current language's strings;
// and the result buffer of the companion-file search. Managers share
// nothing. One thread at a time uses a manager.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "lang/lang_entry.h"
#include "platform/text.h"
#include "resfile/resource_file.h"
#include "tags/lang_tag.h"

namespace kiv {

class LangMan {
 public:
  // Scans `directory` for `namePrefix` followed by "*.kivLang" and keeps
  // every readable file whose application identifier equals
  // `applicationId` (every file when it is null). Files that cannot be read
  // are left out; the constructor itself fails only when memory runs out.
  // REQUIRES: directory and namePrefix are not null.
  LangMan(const WChar* directory, const WChar* namePrefix,
          const WChar* applicationId);
  // A manager over a catalog made elsewhere, kept in the given order; for
  // tests and tools that need a catalog independent of a directory listing.
  explicit LangMan(std::vector<std::unique_ptr<LangEntry>> entries);
  // Destroys the entries from the last to the first, then the companion
  // path, then the resource file, then the entry array.
  ~LangMan();

  LangMan(const LangMan&) = delete;
  LangMan& operator=(const LangMan&) = delete;

  // The number of catalog entries; fixed at construction.
  std::int32_t getLangCount() const {
    return static_cast<std::int32_t>(entries_.size());
  }
  // True when index is a catalog index (0 to count - 1).
  bool isLangIndex(std::int32_t index) const {
    return index >= 0 && index < getLangCount();
  }
  // Catalog entry `index`; valid until the manager is destroyed.
  // REQUIRES: isLangIndex(index).
  const LangEntry& entry(std::int32_t index) const {
    return *entries_[static_cast<std::size_t>(index)];
  }

  // Entry getters: pointers into the entry's fields, never null (an empty
  // field gives an empty string), valid until the manager is destroyed.
  // REQUIRES: isLangIndex(index).
  const WChar* getEnglishLangName(std::int32_t index) const {
    return entry(index).englishLangName.c_str();
  }
  const WChar* getEnglishSubLangName(std::int32_t index) const {
    return entry(index).englishSubLangName.c_str();
  }
  const WChar* getNativeLangName(std::int32_t index) const {
    return entry(index).nativeLangName.c_str();
  }
  const WChar* getNativeSubLangName(std::int32_t index) const {
    return entry(index).nativeSubLangName.c_str();
  }
  const WChar* getLangComment(std::int32_t index) const {
    return entry(index).comment.c_str();
  }
  const WChar* getLangID(std::int32_t index) const {
    return entry(index).langId.c_str();
  }

  // Selects entry `index` as the current language, or none for -1. The
  // index is stored first and the string table emptied, then the entry's
  // file is loaded. False when the load fails (getCurrentLang() still
  // answers index, the table keeps what the load read before it failed) and
  // when index lies outside -1 to count - 1, which changes nothing.
  bool setCurrentLang(std::int32_t index);

  // The index stored by the last accepted setCurrentLang, or -1.
  std::int32_t getCurrentLang() const { return currentLang_; }

  // The current language's local string for stringId, or fallbackString
  // itself when the identifier is unknown or its local string is absent (a
  // present but empty one is returned as it is). Allocates nothing; a
  // string of the table is valid until the next setCurrentLang.
  // REQUIRES: stringId is not null.
  const WChar* getLocalString(const WChar* stringId,
                              const WChar* fallbackString) const;

  // The current language's plural form of stringId for the count n: form
  // `index` of the local string, whose forms follow one another each ended
  // by a zero unit, where index is the language's plural rule evaluated on
  // n. When the identifier is unknown, its local string is absent or index
  // is not below the number of stored forms: fallbackSingular itself for
  // n == 1, else fallbackPlural itself. Allocates nothing; a string of the
  // table is valid until the next setCurrentLang.
  // REQUIRES: stringId is not null.
  const WChar* getPluralString(const WChar* stringId, std::uint64_t n,
                               const WChar* fallbackSingular,
                               const WChar* fallbackPlural) const;

  // The current language's default string for stringId, or null when the
  // identifier is unknown or its default string is absent.
  // REQUIRES: stringId is not null.
  const WChar* getDefaultString(const WChar* stringId) const;

  // The index of the entry whose tag best matches languageTag, or -1 when
  // none shares its first subtag. Among equal scores the earlier entry
  // stands unless a later one has more subtags than the query.
  // REQUIRES: languageTag is not null.
  std::int32_t findLangWithMatchingID(const WChar* languageTag) const;

  // The full path of the best companion file (namePrefix, a language tag,
  // nameSuffix) in directory for the first of these candidates that has
  // one: the current language's tag, the user's locale (unless empty),
  // fallbackTag (when not null) and "en-us". The path is kept in the
  // manager and stays valid until a later call finds a file; null when no
  // candidate has a file, which keeps the earlier path.
  // REQUIRES: directory, namePrefix and nameSuffix are not null.
  const WChar* findLocalFile(const WChar* directory, const WChar* namePrefix,
                             const WChar* nameSuffix, const WChar* fallbackTag);
  // The same with the user's locale given as a tag (the empty tag for
  // none), so that the search does not depend on the system's settings.
  const WChar* findLocalFile(const WChar* directory, const WChar* namePrefix,
                             const WChar* nameSuffix, const WChar* fallbackTag,
                             const LangTag& userLocale);

 private:
  std::int32_t currentLang_ = -1;
  std::vector<std::unique_ptr<LangEntry>> entries_;
  ResourceFile resourceFile_;
  WString localFilePath_;
};

}  // namespace kiv
