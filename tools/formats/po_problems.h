// SPDX-License-Identifier: MIT
// The problems libgettextpo reports while it reads or checks a PO file,
// gathered as lines "FILE:LINE: message" for the commands to print.
#pragma once

#include <gettext-po.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kiv::tool {

struct PoProblem {
  bool error = false;
  // "FILE:LINE", or "FILE" when the problem has no line.
  std::string where;
  std::string message;

  std::string line() const { return where + ": " + message; }
};

// Collects the problems of the libgettextpo calls made while it is alive
// (one per thread at a time; it installs itself for its lifetime). Errors
// and warnings beyond kMaxErrors of each are counted, not kept.
class PoProblemLog {
 public:
  static constexpr std::size_t kMaxErrors = 50;

  // `path` is the name passed to libgettextpo, `shownName` the one the
  // problems name ("<stdin>" for a copy of standard input).
  PoProblemLog(std::string path, std::string shownName);
  ~PoProblemLog();
  PoProblemLog(const PoProblemLog&) = delete;
  PoProblemLog& operator=(const PoProblemLog&) = delete;

  const po_xerror_handler* handler() const;
  void add(bool error, std::size_t line, const std::string& message);

  const std::vector<PoProblem>& problems() const { return problems_; }
  std::size_t errorCount() const { return errors_; }
  std::size_t warningsNotKept() const;
  // The error lines, a last one telling how many were not kept.
  std::vector<std::string> errorLines() const;
  const std::string& shownName() const { return shownName_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string shownName_;
  std::vector<PoProblem> problems_;
  std::size_t errors_ = 0;
  std::size_t warnings_ = 0;
  PoProblemLog* previous_;
};

struct PoFileDeleter {
  void operator()(po_file* f) const { po_file_free(f); }
};
using PoFilePtr = std::unique_ptr<po_file, PoFileDeleter>;

struct PoIteratorDeleter {
  void operator()(struct po_message_iterator* i) const {
    po_message_iterator_free(i);
  }
};
using PoIteratorPtr =
    std::unique_ptr<struct po_message_iterator, PoIteratorDeleter>;

// Reads the PO file log.path() with every problem going to `log`. Null
// when libgettextpo cannot read it at all.
PoFilePtr readPoWithLog(PoProblemLog& log);

// The text of a header field (po_header_field), empty when absent.
std::string poHeaderField(const char* header, const char* field);

}  // namespace kiv::tool
