// SPDX-License-Identifier: MIT
#include "commands/lang_merge.h"

#include <map>

#include "platform/text.h"
#include "resfile/lang_file_format.h"

namespace kiv::tool {

namespace {

// Records in first-seen order, with an index by id.
class RecordList {
 public:
  // The map holds positions rather than pointers, so it stays right when push_back moves the
  // records. Putting ids a, b and a again leaves the order a, b, with a's slot holding the second
  // record.
  void put(const StringRecord& record) {
    if (record.id.isAbsent()) return;
    WString id(record.id.text());
    auto it = index_.find(id);
    if (it == index_.end()) {
      index_.emplace(id, records_.size());
      records_.push_back(record);
    } else {
      records_[it->second] = record;
    }
  }
  void putAll(const LangFileContent& source) {
    const StringTablePart* loaded = loadedTable(source);
    if (loaded == nullptr) return;
    for (const StringRecord& r : loaded->records) put(r);
  }
  // The pointer lasts until the next put, which may reallocate records_.
  StringRecord* find(const WString& id) {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : &records_[it->second];
  }
  std::vector<StringRecord>& records() { return records_; }

 private:
  std::vector<StringRecord> records_;
  std::map<WString, std::size_t> index_;
};

}  // namespace

LangFileContent mergeSources(const std::vector<LangFileContent>& mains,
                             const std::vector<LangFileContent>& bases) {
  // The merge below would drop records without an id and fold several tables into one.
  if (mains.size() == 1 && bases.empty()) return mains.front();

  LangFileContent result;
  result.hasLang = false;
  for (const LangFileContent& source : mains) {
    // The flag in result doubles as the "already found" guard, so a later source cannot overwrite
    // the chunk.
    if (!result.hasLang && source.hasLang) {
      result.hasLang = true;
      result.lang = source.lang;
    }
    if (!result.hasAppId && source.hasAppId) {
      result.hasAppId = true;
      result.appId = source.appId;
    }
    if (!result.hasComment && source.hasComment) {
      result.hasComment = true;
      result.comment = source.comment;
    }
    if (!result.hasPluralForms && source.hasPluralForms) {
      result.hasPluralForms = true;
      result.pluralForms = source.pluralForms;
    }
  }

  // A regional language on top of its parent counts as the parent does
  // unless it says otherwise.
  for (const LangFileContent& source : bases) {
    if (!result.hasPluralForms && source.hasPluralForms) {
      result.hasPluralForms = true;
      result.pluralForms = source.pluralForms;
    }
  }

  RecordList merged;
  for (const LangFileContent& source : mains) merged.putAll(source);
  // Bases are merged among themselves first, so that a later base overrides an earlier one before
  // either fills a gap in the mains.
  RecordList base;
  for (const LangFileContent& source : bases) base.putAll(source);
  for (const StringRecord& b : base.records()) {
    StringRecord* own = merged.find(WString(b.id.text()));
    if (own == nullptr) {
      merged.put(b);
    } else if (own->localString.isAbsent()) {
      own->localString = b.localString;
    }
  }

  StringTablePart table;
  // This empties merged and leaves its index stale, so it has to be the last use.
  table.records = std::move(merged.records());
  result.tables.push_back(std::move(table));
  return result;
}

}  // namespace kiv::tool
