// SPDX-License-Identifier: MIT
#include "resfile/lang_file_format.h"

namespace kiv {

// Searches from the back; the result points into `content.tables`, so it lives no longer than that
// vector.
const StringTablePart* loadedTable(const LangFileContent& content) {
  for (auto it = content.tables.rbegin(); it != content.tables.rend(); ++it) {
    if (it->hasData) return &*it;
  }
  return nullptr;
}

}  // namespace kiv
