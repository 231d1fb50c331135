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

struct CheckResult {
  std::vector<Finding> findings;
  // False when a structural fault was found.
  bool sound = true;
  // The records of the first "data" chunk of the last "STMP" chunk that has
  // one, in file order; empty when the file has none or is not sound.
  std::vector<CheckedRecord> loadedRecords;
  bool hasStringTable = false;
  // The first top-level "plfm" chunk's text (up to a zero unit), if any;
  // pluralRuleTooLong instead when it is longer than any rule can be.
  bool hasPluralRule = false;
  bool pluralRuleTooLong = false;
  WString pluralRule;
  std::int64_t pluralRuleOffset = -1;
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
