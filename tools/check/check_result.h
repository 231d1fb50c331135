// SPDX-License-Identifier: MIT
// What the checks of `kivlang check` find, and the bytes they read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"

namespace kiv::tool {

struct Finding {
  enum class Kind { kError, kWarning };
  Kind kind;
  // Byte offset the finding is about, or -1 for the file as a whole.
  std::int64_t offset;
  std::string message;
};

// One record of the string table the library loads.
struct CheckedRecord {
  bool hasId = false;
  WString id;
  // The texts with every stored unit (zero units inside kept).
  bool hasLocal = false;
  WString local;
  bool hasDefault = false;
  WString defaultString;
  std::int64_t offset = 0;
};

// The records of the string table the library loads, kept as that table's
// payload bytes and where each record starts in them, so that memory stays
// close to the library's own for the same file; a record's texts are
// decoded when it is asked for.
class LoadedRecords {
 public:
  std::size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }
  // Record i, its texts decoded. REQUIRES: i < size().
  CheckedRecord operator[](std::size_t i) const;
  // Whether record i has an id, and its id's stored units (terminator
  // left out, up to a zero unit inside) without decoding them: *units
  // points into the payload, *length counts bytes.
  // REQUIRES: i < size().
  bool idBytes(std::size_t i, const std::uint8_t** units,
               std::size_t* length) const;
  void clear();

  // Filled by the walk: the payload's bytes, their offset in the file and
  // its record count, then each record's start, in file order.
  void assign(std::vector<std::uint8_t> payload, std::int64_t fileOffset,
              std::uint32_t count);
  void addRecordAt(std::int64_t fileOffset);

 private:
  std::vector<std::uint8_t> payload_;
  std::vector<std::uint64_t> starts_;
  std::int64_t fileOffset_ = 0;
};

struct CheckResult {
  // Of each kind, errors and warnings, the first kMaxKept are kept; the
  // others are only counted, so that a file of millions of faulty records
  // is reported in bounded memory and output.
  static constexpr std::size_t kMaxKept = 50;

  // The findings kept, in the order found.
  std::vector<Finding> findings;
  // Every finding of each kind, kept or not.
  std::size_t errorCount = 0;
  std::size_t warningCount = 0;
  // False when a structural fault was found.
  bool sound = true;
  // The records of the first "data" chunk of the last "STMP" chunk that has
  // one, in file order; empty when the file has none or is not sound.
  LoadedRecords loadedRecords;
  bool hasStringTable = false;
  // The first top-level "plfm" chunk's text (up to a zero unit), if any;
  // pluralRuleTooLong instead when it is longer than any rule can be.
  bool hasPluralRule = false;
  bool pluralRuleTooLong = false;
  WString pluralRule;
  std::int64_t pluralRuleOffset = -1;

  // Counts a finding and keeps it while fewer than kMaxKept of its kind
  // are kept.
  void add(Finding::Kind kind, std::int64_t offset, std::string message);
  // Whether a finding of `kind` added now would be kept: where it would
  // not, a caller may count it with countOnly instead of building its text.
  bool keeps(Finding::Kind kind) const;
  void countOnly(Finding::Kind kind);
  std::size_t errorsNotKept() const;
  std::size_t warningsNotKept() const;
};

// The bytes of a file, read a piece at a time where the check needs them.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::int64_t size() = 0;
  // Reads the `count` bytes at `offset` into `out`. Raises (ToolError for a
  // file) when they cannot be read.
  // REQUIRES: offset + count <= size().
  virtual void read(std::int64_t offset, std::uint8_t* out,
                    std::size_t count) = 0;
};

}  // namespace kiv::tool
