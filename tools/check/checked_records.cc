// SPDX-License-Identifier: MIT
#include "check/checked_records.h"

namespace kiv::tool {

// Builds CheckedRecords from a string table already in memory, so the checks can compare it like
// one read from a file; an absent text leaves its flag false and its string empty.
std::vector<CheckedRecord> checkedRecordsOf(const StringTablePart& table) {
  std::vector<CheckedRecord> records;
  records.reserve(table.records.size());
  for (const StringRecord& r : table.records) {
    CheckedRecord c;
    c.hasId = !r.id.isAbsent();
    // Copied by length, so a zero unit inside does not end it.
    if (c.hasId) c.id.assign(r.id.text(), r.id.length());
    c.hasLocal = !r.localString.isAbsent();
    if (c.hasLocal)
      c.local.assign(r.localString.text(), r.localString.length());
    c.hasDefault = !r.defaultString.isAbsent();
    if (c.hasDefault) {
      c.defaultString.assign(r.defaultString.text(), r.defaultString.length());
    }
    records.push_back(std::move(c));
  }
  return records;
}

}  // namespace kiv::tool
