// SPDX-License-Identifier: MIT
#include "commands/status_report.h"

#include <algorithm>
#include <unordered_set>

#include "check/file_checker.h"
#include "check/message_checker.h"
#include "check/placeholders.h"
#include "check/plural_checker.h"
#include "platform/text.h"
#include "resfile/lang_file_format.h"
#include "resfile/plural_rule.h"

namespace kiv::tool {
namespace {

// The texts of a stored string, split at its zero units.
std::vector<WString> partsOf(const WBuffer& buffer) {
  return splitAtZeros(WString(buffer.text(), buffer.length()));
}

// True when the local string's placeholders do not fit the source text's:
// an ordinary text must hold the same ones; each form of a plural message
// those that `check` asks for under the file's rule.
bool mayHoldPlaceholders(const WBuffer& text) {
  const WChar* units = text.text();
  const WChar* end = units + text.length();
  return std::find_if(units, end,
                      [](WChar c) { return c == '%' || c == '{'; }) != end;
}

bool hasSeveralParts(const WBuffer& text) {
  return partCountOf(text.text(), text.length()) > 1;
}

std::size_t formCountOf(const WBuffer& text) {
  return partCountOf(text.text(), text.length());
}

bool placeholdersDiffer(const StringRecord& record, const WBuffer& source,
                        const PluralPlaceholders& rule) {
  if (source.isAbsent()) return false;
  // Most texts hold neither kind of placeholder; they cannot differ.
  if (!mayHoldPlaceholders(source) &&
      !mayHoldPlaceholders(record.localString)) {
    return false;
  }
  const std::vector<WString> sources = partsOf(source);
  const std::vector<WString> forms = partsOf(record.localString);
  if (sources.size() != 2) {
    return forms.size() != 1 ||
           messageFinding("", sources[0], forms[0]).has_value();
  }
  const std::vector<std::string> singular = placeholdersOf(sources[0]);
  const std::vector<std::string> plural = placeholdersOf(sources[1]);
  for (std::size_t k = 0; k < forms.size(); ++k) {
    if (!rule.fits(k, placeholdersOf(forms[k]), singular, plural)) return true;
  }
  return false;
}

}  // namespace

ReferenceIndex indexRecords(const LangFileContent& content) {
  ReferenceIndex index;
  const StringTablePart* table = loadedTable(content);
  if (table == nullptr) return index;
  index.positions.reserve(table->records.size());
  for (const StringRecord& r : table->records) {
    if (r.id.isAbsent() || r.id.length() == 0) continue;
    const std::u16string_view id(r.id.text(), r.id.length());
    auto [it, added] = index.positions.emplace(id, index.records.size());
    if (added) {
      index.records.push_back(&r);
    } else {
      index.records[it->second] = &r;
    }
  }
  return index;
}

double LangStatus::shareTranslated() const {
  return referenceTotal == 0
             ? 1.0
             : static_cast<double>(referenceTranslated) / referenceTotal;
}

LangStatus compareWithReference(const LangFileContent& file,
                                const ReferenceIndex& ref, bool listIds) {
  LangStatus s;
  s.referenceTotal = ref.records.size();
  const StringTablePart* table = loadedTable(file);
  auto note = [listIds](std::vector<WString>& list, std::u16string_view id) {
    if (listIds) list.emplace_back(id);
  };
  if (table == nullptr) {
    s.missing = ref.records.size();
    for (const StringRecord* r : ref.records) {
      note(s.missingIds, {r->id.text(), r->id.length()});
    }
    return s;
  }
  // The rule the library reads from the file; the default one without it
  // or for one that does not parse, as for a lookup.
  PluralRule rule;
  if (file.hasPluralForms && !file.pluralForms.isAbsent()) {
    rule.parse(file.pluralForms.text(), file.pluralForms.length());
  }
  const PluralPlaceholders placeholderRule(rule);
  // Walked from the end, so that of two records with one id the later one,
  // the one met first, is the one that counts. One hash lookup per record:
  // a catalog of many files is dominated by this loop.
  std::vector<bool> seen(ref.records.size());
  std::unordered_set<std::u16string_view> extras;
  for (auto it = table->records.rbegin(); it != table->records.rend(); ++it) {
    const StringRecord& record = *it;
    if (record.id.isAbsent() || record.id.length() == 0) continue;
    const std::u16string_view id(record.id.text(), record.id.length());
    const StringRecord* refRecord = nullptr;
    const auto pos = ref.positions.find(id);
    if (pos != ref.positions.end()) {
      if (seen[pos->second]) continue;
      seen[pos->second] = true;
      refRecord = ref.records[pos->second];
    } else {
      if (!extras.insert(id).second) continue;
      ++s.extra;
      note(s.extraIds, id);
    }
    ++s.messages;
    if (record.localString.isAbsent()) {
      ++s.untranslated;
      note(s.untranslatedIds, id);
      continue;
    }
    ++s.translated;
    if (refRecord != nullptr) ++s.referenceTranslated;
    // The reference's text is what the application passes; a plural
    // message is measured against its own msgid and msgid_plural, which a
    // reference that keeps the message singular does not have.
    const bool plural = !record.defaultString.isAbsent() &&
                        hasSeveralParts(record.defaultString);
    const WBuffer& source =
        !plural && refRecord != nullptr && !refRecord->defaultString.isAbsent()
            ? refRecord->defaultString
            : record.defaultString;
    if (placeholdersDiffer(record, source, placeholderRule)) {
      ++s.placeholderFindings;
      note(s.placeholderIds, id);
    }
    if (plural && formCountOf(record.localString) != rule.formCount()) {
      ++s.pluralFindings;
      note(s.pluralIds, id);
    }
  }
  s.missing =
      static_cast<std::size_t>(std::count(seen.begin(), seen.end(), false));
  if (listIds) {
    // The walk ran from the file's end: back into the file's order.
    for (auto* list :
         {&s.extraIds, &s.untranslatedIds, &s.placeholderIds, &s.pluralIds}) {
      std::reverse(list->begin(), list->end());
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
      if (!seen[i]) {
        note(s.missingIds,
             {ref.records[i]->id.text(), ref.records[i]->id.length()});
      }
    }
  }
  return s;
}

}  // namespace kiv::tool
