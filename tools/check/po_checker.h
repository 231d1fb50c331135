// SPDX-License-Identifier: MIT
// `kivlang check` on a PO source: the checks msgfmt -c makes, through
// libgettextpo's own (the syntax, the header, and the format strings of
// every message whose flags say it is one: c-format, no-c-format and the
// other languages' flags are honoured, glibc's "I" flag included).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "check/file_checker.h"
#include "formats/po_problems.h"

namespace kiv::tool {

struct PoCheckResult {
  // Errors and warnings in the order found, up to PoProblemLog::kMaxErrors
  // errors; `errorLines` closes with a count of the rest.
  std::vector<PoProblem> problems;
  std::size_t errorCount = 0;
  // Warnings found beyond those in `problems`.
  std::size_t warningsNotShown = 0;
  std::vector<std::string> errorLines;
  // When there is no error: the messages as a language file built from
  // the source would hold them (the header record included).
  std::vector<CheckedRecord> records;
};

// Checks the PO file at `path`, named `shownName` in the problems. Raises
// ToolError only when the file cannot be opened.
PoCheckResult checkPoFile(const std::string& path,
                          const std::string& shownName);

}  // namespace kiv::tool
