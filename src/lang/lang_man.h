// SPDX-License-Identifier: MIT
// LangMan: the language manager behind the handle of the exported interface.
//
// A manager owns a catalog of language files found once, at construction,
// in one directory; the loaded tables of the current language and of the
// fallback chain (each language file loaded once, a table shared when the
// current language is also in the chain); and the result buffer of the
// companion-file search. A manager made for UTF-8 hosts also keeps the
// UTF-8 form of its entries' texts and of every loaded table; one made for
// UTF-16 hosts keeps none. Managers share nothing. Any number of threads
// may read one manager while none changes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lang/lang_entry.h"
#include "lang/utf8_table.h"
#include "platform/text.h"
#include "resfile/resource_file.h"
#include "tags/lang_tag.h"

namespace kiv {

// Which texts a manager keeps: UTF-16 only, or UTF-8 copies as well.
enum class TextForms { kUtf16, kUtf16AndUtf8 };

// The UTF-8 form of an entry's six texts (the getters' fields).
struct LangEntryUtf8 {
  std::string englishLangName;
  std::string englishSubLangName;
  std::string nativeLangName;
  std::string nativeSubLangName;
  std::string comment;
  std::string langId;
};

class LangMan {
 public:
  // Scans `directory` for `namePrefix` followed by "*.kivLang" and keeps
  // every readable file whose application identifier equals
  // `applicationId` (every file when it is null). Files that cannot be read
  // are left out; the constructor itself fails only when memory runs out.
  // REQUIRES: directory and namePrefix are not null.
  // With TextForms::kUtf16AndUtf8 the UTF-8 lookups and getters answer too;
  // their texts are made at construction (the entries) and at each load.
  LangMan(const WChar* directory, const WChar* namePrefix,
          const WChar* applicationId, TextForms forms = TextForms::kUtf16);
  // A manager over a catalog made elsewhere, kept in the given order; for
  // tests and tools that need a catalog independent of a directory listing.
  explicit LangMan(std::vector<std::unique_ptr<LangEntry>> entries,
                   TextForms forms = TextForms::kUtf16);
  // Destroys the entries from the last to the first, then the companion
  // path, the tables, the UTF-8 texts and the entry array.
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

  // Whether the manager keeps UTF-8 texts (made with kUtf16AndUtf8).
  bool hasUtf8() const { return forms_ == TextForms::kUtf16AndUtf8; }
  // The same six texts in UTF-8 (an unpaired surrogate as U+FFFD); the
  // empty string when the manager keeps no UTF-8 texts.
  // REQUIRES: isLangIndex(index).
  const char* getEnglishLangNameUtf8(std::int32_t index) const {
    return utf8Field(index, &LangEntryUtf8::englishLangName);
  }
  const char* getEnglishSubLangNameUtf8(std::int32_t index) const {
    return utf8Field(index, &LangEntryUtf8::englishSubLangName);
  }
  const char* getNativeLangNameUtf8(std::int32_t index) const {
    return utf8Field(index, &LangEntryUtf8::nativeLangName);
  }
  const char* getNativeSubLangNameUtf8(std::int32_t index) const {
    return utf8Field(index, &LangEntryUtf8::nativeSubLangName);
  }
  const char* getLangCommentUtf8(std::int32_t index) const {
    return utf8Field(index, &LangEntryUtf8::comment);
  }
  const char* getLangIDUtf8(std::int32_t index) const {
    return utf8Field(index, &LangEntryUtf8::langId);
  }

  // Selects entry `index` as the current language, or none for -1. The
  // index is stored first and the current table dropped, then the entry's
  // file is loaded, unless the fallback chain holds its table already,
  // which then serves as the current one too. False when the load fails
  // (getCurrentLang() still answers index, the table keeps what the load
  // read before it failed) and when index lies outside -1 to count - 1,
  // which changes nothing. The fallback chain stays as it is.
  bool setCurrentLang(std::int32_t index);

  // Makes the listed entries, in order, the fallback chain: a lookup that
  // the current table cannot answer asks each of them in turn before it
  // answers the caller's fallback. Each file is loaded once: an index
  // listed twice counts once, the current language's table is shared when
  // it loaded completely, and a table already in the chain is kept. An
  // entry that is also the current language is not asked twice: while it
  // is current its place in the chain is skipped. True when every listed
  // index is a catalog index whose file loaded; false otherwise, the
  // entries that loaded making the chain all the same (a file that fails
  // part way is left out). Count 0 clears the chain; a negative count, or
  // a null list with a positive count, is refused and changes nothing.
  bool setFallbackLangs(const std::int32_t* indexes, std::int32_t count);

  // The chain's catalog indexes, in order.
  std::vector<std::int32_t> getFallbackLangs() const;

  // The index stored by the last accepted setCurrentLang, or -1.
  std::int32_t getCurrentLang() const { return currentLang_; }

  // The current language's local string for stringId, else the first
  // fallback language's that has one, or fallbackString itself when none
  // has (a present but empty one is returned as it is). Allocates nothing;
  // a string of a table is valid until the next setCurrentLang or
  // setFallbackLangs that drops the table.
  // REQUIRES: stringId is not null.
  const WChar* getLocalString(const WChar* stringId,
                              const WChar* fallbackString) const;

  // The plural form of stringId for the count n from the first table (the
  // current one, then the chain's in order) whose local string for it has
  // form `index`, where index is that table's plural rule evaluated on n
  // (the forms follow one another, each ended by a zero unit). When no
  // table has one: fallbackSingular itself for n == 1, else fallbackPlural
  // itself. Allocates nothing; lifetimes as for getLocalString.
  // REQUIRES: stringId is not null.
  const WChar* getPluralString(const WChar* stringId, std::uint64_t n,
                               const WChar* fallbackSingular,
                               const WChar* fallbackPlural) const;

  // The two lookups for UTF-8 hosts: the same answers in UTF-8 (stringId
  // compared byte for byte with the id's UTF-8 form), the caller's own
  // pointer on a miss, and always the caller's fallback on a manager that
  // keeps no UTF-8 texts. Allocate nothing; lifetimes as above.
  // REQUIRES: stringId is not null.
  const char* getLocalStringUtf8(const char* stringId,
                                 const char* fallbackString) const;
  const char* getPluralStringUtf8(const char* stringId, std::uint64_t n,
                                  const char* fallbackSingular,
                                  const char* fallbackPlural) const;

  // The current language's default string for stringId, or null when the
  // identifier is unknown or its default string is absent (the chain is
  // not asked).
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
  // One loaded language file: the catalog index it came from, whether its
  // load completed, its strings and (for UTF-8 managers) their UTF-8 form.
  struct LoadedLang {
    explicit LoadedLang(std::int32_t catalogIndex) : index(catalogIndex) {}
    std::int32_t index;
    bool complete = false;
    ResourceFile file;
    Utf8Table utf8;
  };

  // Loads entry `index` into a new table, whose `complete` tells whether
  // the load went to its end; null when memory runs out before the load
  // starts. Raises nothing.
  std::shared_ptr<LoadedLang> load(std::int32_t index,
                                   StringTable::Memory spare = {}) const;
  // The chain's table for `index`, or null.
  std::shared_ptr<LoadedLang> chainTable(std::int32_t index) const;
  // probe(table) on the current table, then on each fallback table not
  // also the current one; the first non-null answer, or null.
  template <typename Answer, typename Probe>
  const Answer* firstAnswer(Probe probe) const;
  const char* utf8Field(std::int32_t index,
                        std::string LangEntryUtf8::*field) const;
  void makeUtf8Entries();

  TextForms forms_;
  std::int32_t currentLang_ = -1;
  std::vector<std::unique_ptr<LangEntry>> entries_;
  std::vector<LangEntryUtf8> utf8Entries_;  // empty unless hasUtf8()
  std::shared_ptr<LoadedLang> current_;     // null: no strings
  std::vector<std::shared_ptr<LoadedLang>> fallbacks_;
  WString localFilePath_;
};

}  // namespace kiv
