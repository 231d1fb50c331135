// SPDX-License-Identifier: MIT
// FileChecker: validation of one language file's bytes, for `kivlang check`.
//
// The checker walks the file as the library reads it (file header, chunk
// headers at every level, counted strings, string-table payloads) and
// measures every length and count against the window that holds it before
// using it, so a damaged file cannot make it read out of bounds or loop.
// The first structural fault ends the walk and is reported with its byte
// offset. A file that is sound in structure is then searched for what loads
// but is likely wrong.
#pragma once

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

// Checks the file `source` reads. The walk reads only the headers and
// counts it measures and the text of the strings it reports on, through one
// window of 64 KiB: memory stays that window's plus the records of the
// string table the library loads, whatever the file's size.
CheckResult checkLangFile(ByteSource& source);

// Checks `bytes`, the whole content of a file.
CheckResult checkLangFileBytes(const std::vector<std::uint8_t>& bytes);

// The printf-style conversions ("%s", "%1$d", ...; "%%" is no placeholder)
// and the {name} placeholders ("{count}", "{0}"; "{{" is no placeholder)
// of a text, each once per use, sorted. A conversion without a position
// is given the one printf takes it from ("%s %d" gives "%1$s", "%2$d").
// glibc's "I" flag is read as a flag; "%m" (glibc's error text) takes no
// argument and is no placeholder.
std::vector<std::string> placeholdersOf(const WString& text);

// True when every "%" of `text` begins a printf conversion (or "%%") and
// there is at least one: the strings xgettext would take for a C format.
// "%d of %s" is one; "%H:%M", "100%" and "no percent" are none.
bool isPrintfFormat(const WString& text);

// The kind of argument a placeholder of placeholdersOf takes, the same for
// conversions that stand for each other: 'd' for d and i, 'u' for o, u, x
// and X, 'f' for the floating conversions, else the conversion letter; 0
// for a {name}. The length modifier is not part of it.
char argumentTypeOf(const std::string& placeholder);

}  // namespace kiv::tool
