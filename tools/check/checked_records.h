// SPDX-License-Identifier: MIT
// The records of a string table in the form the checks compare them.
#pragma once

#include <vector>

#include "check/check_result.h"
#include "resfile/lang_file_content.h"

namespace kiv::tool {

// One CheckedRecord per record of `table`, in order, every stored unit of
// each text kept (offsets 0: the records come from no file position).
std::vector<CheckedRecord> checkedRecordsOf(const StringTablePart& table);

}  // namespace kiv::tool
