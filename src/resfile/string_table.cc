// SPDX-License-Identifier: MIT
#include "resfile/string_table.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "resfile/counted_string.h"
#include "resfile/plural_forms.h"

namespace kiv {
namespace {

// The smallest record: a 32-bit value and four absent strings.
constexpr std::int64_t kMinRecordSize = 4 + 4 * 4;

// extra + 2 * units bytes, refused where a size_t cannot hold it (a 32-bit
// process facing a count near 2^31).
std::size_t blockSize(std::size_t extra, std::uint32_t units) {
  const std::uint64_t bytes = extra + 2 * std::uint64_t{units};
  if (bytes > SIZE_MAX / 2) raiseFailure();
  return static_cast<std::size_t>(bytes);
}

}  // namespace

std::uint32_t readRecordCount(Stream& stream) {
  const std::uint32_t records = readU32InWindow(stream);
  const std::int64_t remaining = stream.size() - stream.tell();
  if (static_cast<std::int64_t>(records) * kMinRecordSize > remaining) {
    raiseFailure();
  }
  return records;
}

StringTable::StringTable()
    : buckets_(kInitialBucketCount, nullptr),
      bucketCount_(kInitialBucketCount) {}

void StringTable::loadData(Stream& stream) {
  clear();
  const std::uint32_t records = readRecordCount(stream);
  for (std::uint32_t i = 0; i < records; ++i) {
    const StringArena::Mark mark = arena_.mark();
    const StringArena::Mark textMark = textArena_.mark();
    StringEntry* entry;
    try {
      entry = readRecord(stream);
    } catch (...) {
      // The half-read record goes; the complete ones stay.
      arena_.rollback(mark);
      textArena_.rollback(textMark);
      throw;
    }
    insert(entry);
  }
}

StringEntry* StringTable::readRecord(Stream& stream) {
  const std::uint32_t value = readU32InWindow(stream);
  const std::uint32_t idUnits = readCountedLength(stream);
  // The entry and its id in one piece: the id follows the entry's hash and
  // length.
  void* memory = arena_.allocate(blockSize(sizeof(StringEntry), idUnits),
                                 alignof(StringEntry));
  StringEntry* entry = new (memory) StringEntry();
  entry->recordValue_ = value;
  std::size_t idLength = 0;
  if (idUnits > 0) {
    WChar* id = reinterpret_cast<WChar*>(entry + 1);
    readCountedUnits(stream, id, idUnits);
    entry->hash_ = hashStringLength(id, &idLength);
    entry->idLength_ = static_cast<std::uint32_t>(idLength);
  }
  entry->localString_ = readText(stream, &entry->localLength_);
  bool indexed;
  entry->localString_ = indexForms(entry->localString_, entry->localLength_,
                                   textArena_, &indexed);
  if (indexed) entry->localLength_ |= StringEntry::kIndexed;
  entry->defaultString_ = readText(stream);
  entry->extraString_ = readText(stream);
  return entry;
}

const WChar* StringTable::readText(Stream& stream, std::uint32_t* length) {
  const std::uint32_t n = readCountedLength(stream);
  if (length) *length = n == 0 ? 0 : n - 1;
  if (n == 0) return nullptr;
  WChar* units =
      static_cast<WChar*>(textArena_.allocate(blockSize(0, n), alignof(WChar)));
  readCountedUnits(stream, units, n);
  return units;
}

void StringTable::insert(StringEntry* entry) {
  StringEntry*& head =
      buckets_[entry->hash_ % static_cast<std::uint32_t>(bucketCount_)];
  entry->next_ = head;
  head = entry;
  ++count_;
  // count > 0.8 * bucketCount, in integers.
  if (static_cast<std::int64_t>(count_) * 5 >
      static_cast<std::int64_t>(bucketCount_) * 4) {
    grow();
  }
}

void StringTable::grow() {
  const std::uint32_t newCount = 2 * static_cast<std::uint32_t>(bucketCount_);
  std::vector<StringEntry*> grown(newCount, nullptr);
  for (StringEntry* chain : buckets_) {
    while (chain) {
      StringEntry* next = chain->next_;
      StringEntry*& head = grown[chain->hash_ % newCount];
      chain->next_ = head;
      head = chain;
      chain = next;
    }
  }
  buckets_.swap(grown);
  bucketCount_ = static_cast<std::int32_t>(newCount);
}

const StringEntry* StringTable::find(const WChar* id) const {
  if (!id) return nullptr;
  std::size_t length;
  const std::uint32_t h = hashStringLength(id, &length);
  // No stored id is that long (counts stay below 2^31).
  if (length >= StringEntry::kAbsent) return nullptr;
  for (const StringEntry* e =
           buckets_[h % static_cast<std::uint32_t>(bucketCount_)];
       e; e = e->next_) {
    // Hash first, then the length (an absent id never equals a length),
    // then the units.
    if (e->hash_ == h && e->idLength_ == length &&
        std::equal(id, id + length, e->id())) {
      return e;
    }
  }
  return nullptr;
}

void StringTable::clear() noexcept {
  std::fill(buckets_.begin(), buckets_.end(), nullptr);
  arena_.release();
  textArena_.release();
  count_ = 0;
}

std::size_t StringTable::memoryUsage() const {
  return buckets_.capacity() * sizeof(StringEntry*) + arena_.bytesReserved() +
         textArena_.bytesReserved();
}

}  // namespace kiv
