// SPDX-License-Identifier: MIT
// ToolError: the one failure of a kivlang command.
//
// Every command reports a failure as exactly one line on stderr,
// "kivlang: SUBJECT: what went wrong", where SUBJECT is the file (or the
// command, for a usage fault) the failure is about, and then leaves with the
// error's exit code: 2 for usage faults and unreadable or unusable input,
// 1 for a lookup that found nothing.
#pragma once

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace kiv::tool {

// `what` with the system's reason for the C library error `error` (an
// errno value) after it: "cannot write the dump (No space left on
// device)"; `what` alone for 0.
inline std::string withSystemReason(const std::string& what, int error) {
  if (error == 0) return what;
  return what + " (" + std::strerror(error) + ")";
}

inline constexpr int kExitClean = 0;
inline constexpr int kExitFindings = 1;
inline constexpr int kExitUsage = 2;

class ToolError : public std::runtime_error {
 public:
  ToolError(std::string subject, const std::string& message,
            int exitCode = kExitUsage)
      : std::runtime_error(message),
        subject_(std::move(subject)),
        exitCode_(exitCode) {}

  // Several faults of one input at once, each of `lines` a
  // "SUBJECT: what went wrong"; line() prints one line for each.
  // REQUIRES: !lines.empty().
  static ToolError several(std::vector<std::string> lines,
                           int exitCode = kExitUsage) {
    ToolError error("", lines.front(), exitCode);
    error.lines_ = std::move(lines);
    return error;
  }

  const std::string& subject() const { return subject_; }
  int exitCode() const { return exitCode_; }
  // The line printed for this error, without the final newline (lines,
  // for an error made by several()).
  std::string line() const {
    if (lines_.empty()) return "kivlang: " + subject_ + ": " + what();
    std::string text;
    for (const std::string& l : lines_) {
      text += (text.empty() ? "kivlang: " : "\nkivlang: ") + l;
    }
    return text;
  }

 private:
  std::string subject_;
  int exitCode_;
  std::vector<std::string> lines_;
};

}  // namespace kiv::tool
