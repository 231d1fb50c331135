// SPDX-License-Identifier: MIT
#include "formats/po_problems.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "base/tool_error.h"

namespace kiv::tool {
namespace {

// libgettextpo reports through plain C functions, so they reach the log
// that is alive on this thread.
thread_local PoProblemLog* tCurrentLog = nullptr;

// The all-ones value is also what libgettextpo passes for an unknown line, so such a line needs no
// translation on its way to add().
constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

// Trailing newlines and spaces go first, so that they do not turn into blanks at the end: "a\nb\n"
// gives "a b". Null text gets a stock message.
std::string oneLine(const char* text) {
  std::string message = text ? text : "malformed PO file";
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == ' ')) {
    message.pop_back();
  }
  for (char& c : message) {
    if (c == '\n') c = ' ';
  }
  return message;
}

void report(int severity, const char* filename, std::size_t lineno,
            const std::string& message) {
  PoProblemLog* log = tCurrentLog;
  if (log == nullptr) return;
  // A fatal error counts as an error too, so it is already in the log when errorLines() is printed
  // below.
  const bool error = severity != PO_SEVERITY_WARNING;
  log->add(error, filename != nullptr && lineno != 0 ? lineno : kNoLine,
           message);
  if (severity == PO_SEVERITY_FATAL_ERROR) {
    // libgettextpo requires a fatal handler not to return. Nothing has
    // been written yet, so leaving here leaves no partial output.
    for (const std::string& line : log->errorLines()) {
      std::fprintf(stderr, "kivlang: %s\n", line.c_str());
    }
    // std::exit does not unwind the stack, so the log's destructor does not run and the lines must
    // be printed before this.
    std::exit(kExitUsage);
  }
}

void xerror(int severity, po_message_t, const char* filename,
            std::size_t lineno, std::size_t, int, const char* text) {
  report(severity, filename, lineno, oneLine(text));
}

void xerror2(int severity, po_message_t, const char* filename1,
             std::size_t lineno1, std::size_t, int, const char* text1,
             po_message_t, const char* filename2, std::size_t lineno2,
             std::size_t, int, const char* text2) {
  // The second part continues the first ("...but header entry lacks
  // ..."); it is kept when it says more than where the first place was.
  std::string message = oneLine(text1);
  std::string more = oneLine(text2);
  // Such a text adds nothing to the line number appended below, so only "(see line N)" remains of
  // the second part.
  const bool onlyAPlace =
      more.find("location of the first definition") != std::string::npos;
  if (!more.empty() && !onlyAPlace) {
    message += ", " + more;
  }
  if (filename2 != nullptr && lineno2 != kNoLine && lineno2 != 0) {
    message += " (see line " + std::to_string(lineno2) + ")";
  }
  report(severity, filename1, lineno1, message);
}

const po_xerror_handler kHandler = {xerror, xerror2};

}  // namespace

// The displaced log is kept in previous_, so logs may nest on a thread; they must end in reverse
// order, on the thread that made them.
PoProblemLog::PoProblemLog(std::string path, std::string shownName)
    : path_(std::move(path)),
      shownName_(std::move(shownName)),
      previous_(std::exchange(tCurrentLog, this)) {}

PoProblemLog::~PoProblemLog() { tCurrentLog = previous_; }

// The handler holds no state: reports go to the thread's innermost living log, whichever log this
// was called on.
const po_xerror_handler* PoProblemLog::handler() const { return &kHandler; }

void PoProblemLog::add(bool error, std::size_t line,
                       const std::string& message) {
  // Counting comes before the comparison: the 50th error is kept, the 51st only raises errors_.
  // Warnings have their own count, so a flood of them pushes out no error.
  if (error && ++errors_ > kMaxErrors) return;
  if (!error && ++warnings_ > kMaxErrors) return;
  PoProblem problem;
  problem.error = error;
  problem.where = shownName_;
  if (line != kNoLine) problem.where += ":" + std::to_string(line);
  problem.message = message;
  problems_.push_back(std::move(problem));
}

// With 53 errors this gives 50 lines in the order reported, then "3 more errors not shown".
std::vector<std::string> PoProblemLog::errorLines() const {
  std::vector<std::string> lines;
  for (const PoProblem& p : problems_) {
    if (p.error) lines.push_back(p.line());
  }
  if (errors_ > kMaxErrors) {
    lines.push_back(shownName_ + ": " + std::to_string(errors_ - kMaxErrors) +
                    " more errors not shown");
  }
  return lines;
}

std::size_t PoProblemLog::warningsNotKept() const {
  return warnings_ > kMaxErrors ? warnings_ - kMaxErrors : 0;
}

PoFilePtr readPoWithLog(PoProblemLog& log) {
  return PoFilePtr(po_file_read(log.path().c_str(), log.handler()));
}

// po_header_field returns an allocated copy, which the unique_ptr frees. A missing header, a
// missing field and an empty field all give the same empty string.
std::string poHeaderField(const char* header, const char* field) {
  if (header == nullptr) return {};
  std::unique_ptr<char, decltype(&std::free)> value(
      po_header_field(header, field), &std::free);
  return value ? std::string(value.get()) : std::string();
}

}  // namespace kiv::tool
