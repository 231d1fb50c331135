// SPDX-License-Identifier: MIT
#include "check/check_result.h"

#include <utility>

#include "stream/coding.h"

namespace kiv::tool {

// Keeps a string table as raw payload bytes plus the start of each record, and counts the findings
// of a check. A table is filled by assign and then one addRecordAt per record; after that
// operator[] decodes a record's texts, while idBytes gives its id undecoded. Both step over the
// 4-byte value that opens a record.
CheckedRecord LoadedRecords::operator[](std::size_t i) const {
  const std::uint8_t* base = payload_.data();
  std::size_t p = static_cast<std::size_t>(starts_[i]) + 4;
  CheckedRecord r;
  r.offset = fileOffset_ + static_cast<std::int64_t>(starts_[i]);
  // The walk proved every count against the payload. The stored terminator
  // is not trusted; a zero unit inside ends the id, as in the library's
  // reader, while the local and default strings keep every unit (a plural
  // message's parts).
  auto text = [&](bool* present, WString* out, bool keepZeros) {
    // The count includes the terminator: 0 is an absent string, 1 an empty one, and 3 gives two
    // units and moves p by 4 + 6 = 10 bytes.
    const std::uint32_t count = decodeU32(base + p);
    *present = count != 0;
    for (std::uint32_t k = 0; k + 1 < count; ++k) {
      const std::uint8_t* u = base + p + 4 + 2 * std::size_t{k};
      const WChar unit = static_cast<WChar>(u[0] | u[1] << 8);
      if (unit == 0 && !keepZeros) break;
      out->push_back(unit);
    }
    // Moves by the stored count even when a zero unit ended the text early, or the next string
    // would be read from the wrong place.
    p += 4 + 2 * std::size_t{count};
  };
  // The calls share p, so they must follow the stored order.
  text(&r.hasId, &r.id, false);
  text(&r.hasLocal, &r.local, true);
  text(&r.hasDefault, &r.defaultString, true);
  return r;
}

// The pointer stays valid only until the next clear or assign. With a null units, length is not
// touched either.
bool LoadedRecords::idBytes(std::size_t i, const std::uint8_t** units,
                            std::size_t* length) const {
  const std::uint8_t* id = payload_.data() + starts_[i] + 4;
  const std::uint32_t count = decodeU32(id);
  if (units != nullptr) {
    std::size_t n = 0;
    const std::uint8_t* text = id + 4;
    while (n + 1 < count && (text[2 * n] | text[2 * n + 1]) != 0) ++n;
    *units = text;
    *length = 2 * n;
  }
  return count != 0;
}

void LoadedRecords::clear() {
  // Swapping with an empty vector gives the memory back, which clear() would not.
  std::vector<std::uint8_t>().swap(payload_);
  std::vector<std::uint64_t>().swap(starts_);
  fileOffset_ = 0;
}

void LoadedRecords::assign(std::vector<std::uint8_t> payload,
                           std::int64_t fileOffset, std::uint32_t count) {
  payload_ = std::move(payload);
  starts_.clear();
  // The count was proved against the payload's length.
  starts_.reserve(count);
  fileOffset_ = fileOffset;
}

void LoadedRecords::addRecordAt(std::int64_t fileOffset) {
  // Stored relative to the payload: a record at 104 in a payload that starts at 100 is kept as 4.
  starts_.push_back(static_cast<std::uint64_t>(fileOffset - fileOffset_));
}

void CheckResult::add(Finding::Kind kind, std::int64_t offset,
                      std::string message) {
  // Asked before counting: with 49 errors so far the 50th is still kept, and counting first would
  // drop it.
  if (keeps(kind)) findings.push_back({kind, offset, std::move(message)});
  countOnly(kind);
}

bool CheckResult::keeps(Finding::Kind kind) const {
  return (kind == Finding::Kind::kError ? errorCount : warningCount) < kMaxKept;
}

void CheckResult::countOnly(Finding::Kind kind) {
  ++(kind == Finding::Kind::kError ? errorCount : warningCount);
}

std::size_t CheckResult::errorsNotKept() const {
  // Right only if countOnly is called directly just when keeps is false; 53 errors then give 3.
  return errorCount > kMaxKept ? errorCount - kMaxKept : 0;
}

std::size_t CheckResult::warningsNotKept() const {
  return warningCount > kMaxKept ? warningCount - kMaxKept : 0;
}

}  // namespace kiv::tool
