// SPDX-License-Identifier: MIT
// kivlang check: structure and likely mistakes of language files.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <set>
#include <stdexcept>

#include "commands.h"
#include "file_byte_source.h"
#include "file_checker.h"
#include "lang_file_input.h"
#include "tool_error.h"
#include "utf_text.h"

namespace kiv::tool {
namespace {

// Runs the structural walk on each file, has the library's reader confirm a file that passed, and
// prints the findings. With a reference given, a sound file is also compared with it by id. Every
// step yields an exit code, and the highest one over all files is returned.
std::string where(std::int64_t offset) {
  // A negative offset means the finding has no place in the file, as with the reader's rejection
  // below; 255 gives " at byte 255 (0xff)".
  if (offset < 0) return "";
  char text[64];
  std::snprintf(text, sizeof text, " at byte %lld (0x%llx)",
                static_cast<long long>(offset),
                static_cast<unsigned long long>(offset));
  return text;
}

std::string quotedId(const WString& id) { return "\"" + displayText(id) + "\""; }

// Checks one file; prints its findings. Returns the findings' exit code.
int checkOne(const std::string& path, CheckResult& result) {
  {
    // The inner block destroys this source before the reader is given the same path.
    FileByteSource source(path);
    result = checkLangFile(source);
  }
  if (result.sound) {
    // The library is the judge of what loads: a file this walk passes but
    // the library's reader rejects is a fault all the same.
    try {
      // Only whether this throws matters; what it loads is not used.
      readLangFileOrFail(path);
    } catch (const ToolError&) {
      // Clearing this also keeps runCheck from comparing the file with the reference.
      result.sound = false;
      result.findings.push_back({Finding::Kind::kError, -1,
                                 "the library's reader rejects the file"});
    }
  }
  for (const Finding& f : result.findings) {
    std::cout << path << ": "
              << (f.kind == Finding::Kind::kError ? "error" : "warning")
              << where(f.offset) << ": " << f.message << '\n';
  }
  if (result.findings.empty()) {
    std::cout << path << ": ok, " << result.loadedRecords.size()
              << " strings\n";
  }
  // A warning alone is enough for the findings code; errors and warnings differ only in the
  // printed label.
  return result.findings.empty() ? kExitClean : kExitFindings;
}

// The sets collapse repeated ids and give sorted output. An id present without a translation is
// not missing, it only lowers the share: with reference a, b, c and a file holding a translated, b
// untranslated and d, it prints c as missing, d as extra and 1 of 3 (33.3%).
int compareWithReference(const std::string& path, const CheckResult& file,
                         const CheckResult& reference) {
  std::set<WString> own, translated, ref;
  for (const CheckedRecord& r : file.loadedRecords) {
    if (!r.hasId) continue;
    own.insert(r.id);
    if (r.hasLocal) translated.insert(r.id);
  }
  for (const CheckedRecord& r : reference.loadedRecords) {
    if (r.hasId) ref.insert(r.id);
  }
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
  // An empty reference counts as fully translated, which avoids dividing zero by zero.
  std::snprintf(share, sizeof share, "%.1f%%",
                ref.empty() ? 100.0 : 100.0 * done / ref.size());
  std::cout << path << ": " << done << " of " << ref.size()
            << " reference ids translated (" << share << ")\n";
  return status;
}

}  // namespace

int runCheck(const CheckOptions& options) {
  CheckResult reference;
  if (options.against) {
    FileByteSource source(*options.against);
    reference = checkLangFile(source);
    // Thrown outside the loop's try, so a bad reference ends the command before any file is
    // checked.
    if (!reference.sound) {
      throw ToolError(*options.against,
                      "the reference is not a valid language file");
    }
  }
  int status = kExitClean;
  int worst = kExitClean;
  for (const std::string& path : options.files) {
    try {
      CheckResult result;
      status = checkOne(path, result);
      if (options.against && result.sound) {
        status = std::max(status,
                          compareWithReference(path, result, reference));
      }
    } catch (const ToolError& e) {
      // An unreadable file ends its own check only; the others go on.
      std::cout.flush();
      std::cerr << e.line() << '\n';
      status = e.exitCode();
    }
    // Taking the maximum works only while the exit codes rise with severity.
    worst = std::max(worst, status);
  }
  return worst;
}

}  // namespace kiv::tool
