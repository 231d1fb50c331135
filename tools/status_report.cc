// SPDX-License-Identifier: MIT
#include "status_report.h"

#include <unordered_map>

#include "file_checker.h"
#include "lang_merge.h"
#include "platform/text.h"

namespace kiv::tool {
namespace {

// The texts of a stored string, split at its zero units (a plural
// message's forms, or its msgid and msgid_plural).
std::vector<WString> partsOf(const WBuffer& buffer) {
  std::vector<WString> parts(1);
  const WChar* units = buffer.text();
  for (std::uint32_t i = 0; i < buffer.length(); ++i) {
    if (units[i] == 0) {
      parts.emplace_back();
    } else {
      parts.back() += units[i];
    }
  }
  return parts;
}

// The records of the loaded table by id, the later of two with one id
// winning; the empty id (a catalog's header) and absent ids are left out.
std::unordered_map<WString, const StringRecord*> recordsById(
    const LangFileContent& content) {
  std::unordered_map<WString, const StringRecord*> byId;
  const StringTablePart* table = loadedTable(content);
  if (table == nullptr) return byId;
  byId.reserve(table->records.size());
  for (const StringRecord& r : table->records) {
    if (r.id.isAbsent() || r.id.length() == 0) continue;
    byId[WString(r.id.text(), r.id.length())] = &r;
  }
  return byId;
}

// True when some form's placeholders match none of the source texts':
// a plural form may follow either msgid or msgid_plural.
bool placeholdersDiffer(const StringRecord& record, const WBuffer& source) {
  if (source.isAbsent()) return false;
  std::vector<std::vector<std::string>> expected;
  for (const WString& text : partsOf(source)) {
    expected.push_back(placeholdersOf(text));
  }
  for (const WString& form : partsOf(record.localString)) {
    const std::vector<std::string> got = placeholdersOf(form);
    bool matched = false;
    for (const auto& e : expected) matched = matched || e == got;
    if (!matched) return true;
  }
  return false;
}

}  // namespace

double LangStatus::shareTranslated() const {
  return referenceTotal == 0
             ? 1.0
             : static_cast<double>(referenceTranslated) / referenceTotal;
}

LangStatus compareWithReference(const LangFileContent& file,
                                const LangFileContent& reference) {
  const auto own = recordsById(file);
  const auto ref = recordsById(reference);
  LangStatus s;
  s.messages = own.size();
  s.referenceTotal = ref.size();
  for (const auto& [id, record] : own) {
    const auto inRef = ref.find(id);
    if (inRef == ref.end()) ++s.extra;
    if (record->localString.isAbsent()) {
      ++s.untranslated;
      continue;
    }
    ++s.translated;
    if (inRef != ref.end()) ++s.referenceTranslated;
    const WBuffer& source = inRef != ref.end() &&
                                    !inRef->second->defaultString.isAbsent()
                                ? inRef->second->defaultString
                                : record->defaultString;
    if (placeholdersDiffer(*record, source)) ++s.placeholderFindings;
    const bool plural = !record->defaultString.isAbsent() &&
                        partsOf(record->defaultString).size() > 1;
    if (plural && partsOf(record->localString).size() < 2) {
      ++s.pluralFindings;
    }
  }
  for (const auto& entry : ref) {
    if (own.count(entry.first) == 0) ++s.missing;
  }
  return s;
}

}  // namespace kiv::tool
