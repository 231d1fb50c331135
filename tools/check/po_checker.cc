// SPDX-License-Identifier: MIT
#include "check/po_checker.h"

#include <cstdio>

#include "base/tool_error.h"
#include "base/utf_text.h"
#include "check/checked_records.h"
#include "check/message_checker.h"
#include "formats/po_reader.h"
#include "message/message_shape.h"

namespace kiv::tool {

PoCheckResult checkPoFile(const std::string& path,
                          const std::string& shownName) {
  if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
    std::fclose(probe);
  } else {
    throw ToolError(shownName, "cannot open the file");
  }
  PoCheckResult result;
  {
    PoProblemLog log(path, shownName);
    PoFilePtr file = readPoWithLog(log);
    if (!file && log.errorCount() == 0) {
      log.add(true, static_cast<std::size_t>(-1), "cannot read the PO file");
    }
    if (file) po_file_check_all(file.get(), log.handler());
    result.problems = log.problems();
    result.errorCount = log.errorCount();
    result.warningsNotShown = log.warningsNotKept();
    result.errorLines = log.errorLines();
  }
  if (result.errorCount != 0) return result;
  // What the checks pass must also convert: the charset and every text.
  try {
    PoCatalog catalog = readPoFile(path, shownName);
    if (catalog.droppedRule) {
      // gettext may evaluate a rule the library cannot; a file built from
      // it would answer "n != 1" for every plural message.
      PoProblem p = *catalog.droppedRule;
      p.error = true;
      result.problems.push_back(p);
      result.errorLines.push_back(p.line());
      ++result.errorCount;
      return result;
    }
    result.records = checkedRecordsOf(catalog.content.tables.front());
    // libgettextpo checks c-format messages; brace messages are held
    // against their msgid by the library's formatting engine.
    for (const CheckedRecord& r : result.records) {
      if (!r.hasLocal || r.local.empty() || !r.hasDefault ||
          r.defaultString.find(WChar(0)) != WString::npos ||
          message::syntaxOf(r.defaultString.data(), r.defaultString.size()) !=
              static_cast<int>(message::Syntax::kBraces)) {
        continue;
      }
      if (auto finding = messageFinding("\"" + wideToUtf8(r.id) + "\"",
                                        r.defaultString, r.local)) {
        PoProblem p;
        p.where = shownName;
        p.message = *finding;
        result.problems.push_back(p);
      }
    }
  } catch (const ToolError& e) {
    // Each line of the error is one problem.
    std::string text = e.line();
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (line.rfind("kivlang: ", 0) == 0) line = line.substr(9);
      PoProblem p;
      p.error = true;
      const auto colon = line.find(": ");
      p.where = line.substr(0, colon);
      p.message = colon == std::string::npos ? "" : line.substr(colon + 2);
      result.problems.push_back(p);
      result.errorLines.push_back(line);
      ++result.errorCount;
      start = end + 1;
    }
  }
  return result;
}

}  // namespace kiv::tool
