// SPDX-License-Identifier: MIT
// kivlang check: structure and likely mistakes of language files, and the
// checks msgfmt -c makes of PO sources.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <set>
#include <stdexcept>

#include "base/file_access.h"
#include "base/tool_error.h"
#include "base/utf_text.h"
#include "check/checked_records.h"
#include "check/file_byte_source.h"
#include "check/file_checker.h"
#include "check/message_checker.h"
#include "check/po_checker.h"
#include "commands/commands.h"
#include "formats/json_reader.h"
#include "formats/lang_file_input.h"
#include "formats/source_formats.h"
#include "output/scratch_dir.h"
#include "resfile/lang_file_format.h"
#include "resfile/resource_file.h"

namespace kiv::tool {
namespace {

std::string where(std::int64_t offset) {
  if (offset < 0) return "";
  char text[64];
  std::snprintf(text, sizeof text, " at byte %lld (0x%llx)",
                static_cast<long long>(offset),
                static_cast<unsigned long long>(offset));
  return text;
}

std::string quotedId(const WString& id) {
  return "\"" + displayText(id) + "\"";
}

// Whether `path` names a PO catalog; every other file is checked as a
// language file.
bool isPoName(const std::string& path) {
  const SourceFormat* format = sourceFormatOf(path);
  return format != nullptr && format->kind == SourceKind::kPo;
}

// The last line for a file without errors: "ok" when nothing was shown;
// the number of hidden warnings when -q hides what --strict counts.
void closeWithoutErrors(const std::string& shown, std::size_t warnings,
                        const CheckOptions& options, const std::string& size) {
  if (warnings == 0 || (options.quiet && !options.strict)) {
    std::cout << shown << ": ok, " << size << '\n';
  } else if (options.quiet) {
    std::cout << shown << ": " << warnings
              << (warnings == 1 ? " warning\n" : " warnings\n");
  }
}

// What one file gave: its findings decide the exit code, its records the
// comparison with a reference (a PO source's, or a language file's table).
struct Checked {
  bool sound = false;
  std::vector<CheckedRecord> records;
  LoadedRecords fileRecords;

  template <typename Visit>
  void forEachRecord(Visit visit) const {
    for (const CheckedRecord& r : records) visit(r);
    for (std::size_t i = 0; i < fileRecords.size(); ++i) visit(fileRecords[i]);
  }
};

// Whether the library loads the file as a manager does; out of memory and
// a file that cannot be opened end the check of the file.
bool libraryLoads(const std::string& path) {
  // Through the library's file layer, which refuses what is not a regular
  // file (a FIFO, a directory) at once instead of waiting on it.
  if (!opensForReading(path)) throw ToolError(path, "cannot open the file");
  const WString wide = argumentToWide(path);
  try {
    ResourceFile file;
    file.load(wide.c_str());
    return true;
  } catch (const std::bad_alloc&) {
    throw ToolError(path, "out of memory reading the file");
  } catch (const std::exception&) {
    return false;
  }
}

// Checks a language file; prints its findings.
Checked checkLanguageFile(const std::string& path, const std::string& shown,
                          const CheckOptions& options, int& status) {
  // The library is the judge of what loads: a file the walk passes but the
  // library's reader rejects is a fault all the same. It loads the file
  // first, on its own, so that its memory and the walk's are never needed
  // at once.
  const bool loads = libraryLoads(path);
  CheckResult result;
  {
    FileByteSource source(path);
    result = checkLangFile(source);
  }
  if (result.sound && !loads) {
    result.sound = false;
    result.add(Finding::Kind::kError, -1,
               "the library's reader rejects the file");
  }
  for (const Finding& f : result.findings) {
    const bool error = f.kind == Finding::Kind::kError;
    if (!error && options.quiet) continue;
    std::cout << shown << ": " << (error ? "error" : "warning")
              << where(f.offset) << ": " << f.message << '\n';
  }
  // As for a PO source: 50 of each kind, then how many more there are.
  if (result.errorsNotKept() != 0) {
    std::cout << shown << ": " << result.errorsNotKept()
              << " more errors not shown\n";
  }
  if (result.warningsNotKept() != 0 && !options.quiet) {
    std::cout << shown << ": " << result.warningsNotKept()
              << " more warnings not shown\n";
  }
  const bool errors = result.errorCount != 0;
  const std::size_t warnings = result.warningCount;
  if (!errors) {
    closeWithoutErrors(
        shown, warnings, options,
        std::to_string(result.loadedRecords.size()) + " strings");
  }
  status =
      errors || (warnings != 0 && options.strict) ? kExitFindings : kExitClean;
  Checked checked;
  checked.sound = result.sound;
  checked.fileRecords = std::move(result.loadedRecords);
  return checked;
}

// Checks a PO source; prints its findings.
Checked checkPo(const std::string& path, const std::string& shown,
                const CheckOptions& options, int& status) {
  PoCheckResult result = checkPoFile(path, shown);
  std::size_t warnings = 0;
  for (const PoProblem& p : result.problems) {
    warnings += p.error ? 0 : 1;
    if (!p.error && options.quiet) continue;
    std::cout << p.where << ": " << (p.error ? "error" : "warning") << ": "
              << p.message << '\n';
  }
  if (result.errorCount > PoProblemLog::kMaxErrors) {
    std::cout << result.errorLines.back() << '\n';
  }
  warnings += result.warningsNotShown;
  if (result.warningsNotShown != 0 && !options.quiet) {
    std::cout << shown << ": " << result.warningsNotShown
              << " more warnings not shown\n";
  }
  const bool errors = result.errorCount != 0;
  if (!errors) {
    std::size_t messages = 0;
    for (const CheckedRecord& r : result.records) {
      if (r.hasId && !r.id.empty()) ++messages;
    }
    closeWithoutErrors(
        shown, warnings, options,
        std::to_string(messages) + (messages == 1 ? " message" : " messages"));
  }
  status =
      errors || (warnings != 0 && options.strict) ? kExitFindings : kExitClean;
  Checked checked;
  checked.sound = !errors;
  checked.records = std::move(result.records);
  return checked;
}

// Checks an XLIFF or TS source: what its reader refuses is an error, what
// it warns of a warning; its records are compared with a reference.
Checked checkBilingual(const std::string& path, const std::string& shown,
                       const CheckOptions& options, int& status) {
  PoCatalog catalog;
  try {
    catalog = readBilingualFile(path, shown);
  } catch (const ToolError& e) {
    std::cout.flush();
    std::cerr << e.line() << '\n';
    status = kExitFindings;
    return {};
  }
  for (const PoProblem& p : catalog.warnings) {
    if (!options.quiet) {
      std::cout << p.where << ": warning: " << p.message << '\n';
    }
  }
  Checked checked;
  checked.sound = true;
  checked.records = checkedRecordsOf(catalog.content.tables.front());
  std::size_t messages = 0;
  for (const CheckedRecord& r : checked.records) {
    if (!r.id.empty()) ++messages;
  }
  closeWithoutErrors(
      shown, catalog.warnings.size(), options,
      std::to_string(messages) + (messages == 1 ? " message" : " messages"));
  status =
      !catalog.warnings.empty() && options.strict ? kExitFindings : kExitClean;
  return checked;
}

// Checks a JSON source: what its reader refuses is an error; each message
// whose translation does not fit its source (its default string, else its
// id), held against it by the formatting engine as in a language file, a
// warning. Plural messages are
// checked as a built file's (check of the file build writes).
Checked checkJson(const std::string& path, const CheckOptions& options,
                  int& status) {
  LangFileContent content;
  try {
    content = readJsonFile(path);
  } catch (const ToolError& e) {
    std::cout.flush();
    std::cerr << e.line() << '\n';
    status = kExitFindings;
    return {};
  }
  Checked checked;
  checked.sound = true;
  if (const StringTablePart* table = loadedTable(content)) {
    checked.records = checkedRecordsOf(*table);
  }
  std::size_t messages = 0;
  std::size_t warnings = 0;
  for (const CheckedRecord& r : checked.records) {
    if (r.hasId && !r.id.empty()) ++messages;
    if (!r.hasLocal || (r.hasDefault && isPluralDefault(r.defaultString))) {
      continue;
    }
    // A plain string in "strings" gives the local string alone: its source
    // text is then the id, less a context before U+0004.
    const std::size_t context = r.id.rfind(WChar(4));
    const WString source =
        r.hasDefault ? r.defaultString
                     : r.id.substr(context == WString::npos ? 0 : context + 1);
    if (auto finding = messageFinding(quotedId(r.id), source, r.local)) {
      ++warnings;
      if (!options.quiet) {
        std::cout << path << ": warning: " << *finding << '\n';
      }
    }
  }
  closeWithoutErrors(
      path, warnings, options,
      std::to_string(messages) + (messages == 1 ? " message" : " messages"));
  status = warnings != 0 && options.strict ? kExitFindings : kExitClean;
  return checked;
}

// Standard input is a language file when it starts with the signature,
// XLIFF or TS when kindOfStandardInput says so, a PO source otherwise; it
// is checked from a private copy.
Checked checkAny(const std::string& path, const CheckOptions& options,
                 int& status) {
  if (path != "-" && isBilingualName(path)) {
    return checkBilingual(path, path, options, status);
  }
  if (path != "-") {
    const SourceFormat* format = sourceFormatOf(path);
    if (format != nullptr && format->kind == SourceKind::kJson) {
      return checkJson(path, options, status);
    }
    return isPoName(path) ? checkPo(path, path, options, status)
                          : checkLanguageFile(path, path, options, status);
  }
  const std::vector<std::uint8_t> bytes = readStandardInput();
  const bool langFile =
      bytes.size() >= kSignatureSize && hasLangFileSignature(bytes.data());
  const bool xml =
      !langFile && kindOfStandardInput(bytes) == StandardInputKind::kBilingual;
  ScratchDir scratch;
  const std::string copy = scratch.pathOf(
      langFile ? "stdin.kivLang" : (xml ? "stdin.xml" : "stdin.po"));
  writeNewFile(copy, bytes, kStdinName);
  if (xml) return checkBilingual(copy, kStdinName, options, status);
  return langFile ? checkLanguageFile(copy, kStdinName, options, status)
                  : checkPo(copy, kStdinName, options, status);
}

int compareWithReference(const std::string& path, const Checked& file,
                         const Checked& reference) {
  // The empty id is a PO header, no message to translate.
  std::set<WString> own, translated, ref;
  file.forEachRecord([&](const CheckedRecord& r) {
    if (!r.hasId || r.id.empty()) return;
    own.insert(r.id);
    if (r.hasLocal) translated.insert(r.id);
  });
  reference.forEachRecord([&](const CheckedRecord& r) {
    if (r.hasId && !r.id.empty()) ref.insert(r.id);
  });
  int status = kExitClean;
  std::size_t done = 0;
  for (const WString& id : ref) {
    if (own.count(id) == 0) {
      std::cout << path << ": missing id " << quotedId(id) << '\n';
      status = kExitFindings;
    }
    if (translated.count(id) != 0) ++done;
  }
  for (const WString& id : own) {
    if (ref.count(id) == 0) {
      std::cout << path << ": extra id " << quotedId(id) << '\n';
      status = kExitFindings;
    }
  }
  char share[32];
  std::snprintf(share, sizeof share, "%.1f%%",
                ref.empty() ? 100.0 : 100.0 * done / ref.size());
  std::cout << path << ": " << done << " of " << ref.size()
            << " reference ids translated (" << share << ")\n";
  return status;
}

// The reference's records, read as every command reads a reference (a
// template's placeholder plural rule, for one, does not matter here).
Checked loadReference(const std::string& path) {
  const LangFileContent content = readAnySource(path);
  Checked reference;
  reference.sound = true;
  if (const StringTablePart* table = loadedTable(content)) {
    reference.records = checkedRecordsOf(*table);
  }
  return reference;
}

}  // namespace

int runCheck(const CheckOptions& options) {
  Checked reference;
  if (options.against) reference = loadReference(*options.against);
  int worst = kExitClean;
  for (const std::string& path : options.files) {
    int status = kExitClean;
    try {
      Checked result = checkAny(path, options, status);
      if (options.against && result.sound) {
        status = std::max(status,
                          compareWithReference(path == "-" ? kStdinName : path,
                                               result, reference));
      }
    } catch (const ToolError& e) {
      // An unreadable file ends its own check only; the others go on.
      std::cout.flush();
      std::cerr << e.line() << '\n';
      status = e.exitCode();
    }
    worst = std::max(worst, status);
  }
  return worst;
}

}  // namespace kiv::tool
