// SPDX-License-Identifier: MIT
// StringTable: the strings of the current language, keyed by string id.
//
// A chained hash table with its own hash (hashString), 1000 chains at
// construction, doubling growth whenever the entries exceed 0.8 times the
// chains, and a fixed chain discipline: the newest entry heads its chain and
// growth walks the old chains in order, head to tail, pushing every entry at
// the head of its new chain. Of two entries with one id, find() therefore
// returns the later record's entry after an even number of growths (none
// included) since the later insertion, the earlier one's after an odd
// number.
//
// The table keeps the records of one "data" payload: loadData replaces the
// contents. Entries with their ids live in one arena, the other texts of a
// load in a second one, both freed at once by clear(); a lookup hashes
// once, walks one chain and allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/text.h"
#include "resfile/string_arena.h"
#include "resfile/string_entry.h"
#include "resfile/string_hash.h"
#include "stream/stream.h"

namespace kiv {

// Reads the record count that opens a "data" payload, at the stream's
// position, and checks it against the stream: every record takes at least
// 20 bytes (a 32-bit value and four absent strings), so a count that the
// rest of the stream cannot hold fails before anything is allocated for
// it. Raises the generic failure on a short read or such a count.
std::uint32_t readRecordCount(Stream& stream);

class StringTable {
 public:
  static constexpr std::int32_t kInitialBucketCount = 1000;

  // An empty table of 1000 chains.
  StringTable();
  StringTable(const StringTable&) = delete;
  StringTable& operator=(const StringTable&) = delete;
  ~StringTable() = default;

  // Replaces the contents with the records of the "data" payload at the
  // stream's position: clear(), the record count (readRecordCount), then
  // each record (32-bit value, then id, local, default and extra counted
  // strings) read and inserted in file order. Bytes after the last record
  // are not read. A record count that the rest of the stream cannot hold
  // fails before any record is read; a record
  // that fails to read is dropped and the failure propagates, the complete
  // records before it staying in the table. Raises the generic failure on
  // a short read or a count that breaks a limit.
  void loadData(Stream& stream);

  // The first entry of the id's chain whose stored hash equals the id's hash
  // and whose id text equals id unit by unit (case significant); null when
  // none does, for a null id, and never an entry with an absent id.
  const StringEntry* find(const WChar* id) const;

  // Destroys every entry; the number of chains stays as it is.
  void clear() noexcept;

  std::int32_t bucketCount() const { return bucketCount_; }
  std::int32_t count() const { return count_; }

  // Heap bytes the table holds: chain heads and arena blocks.
  std::size_t memoryUsage() const;

 private:
  // Reads one record into the arena and returns its entry, not yet linked.
  StringEntry* readRecord(Stream& stream);
  // Reads one counted string into the arena; null for an absent one. With
  // `length`, stores there the units before the final terminator.
  const WChar* readText(Stream& stream, std::uint32_t* length = nullptr);
  void insert(StringEntry* entry);
  void grow();

  std::vector<StringEntry*> buckets_;
  std::int32_t bucketCount_;
  std::int32_t count_ = 0;
  // Entries with their ids, which lookups walk, apart from the other texts,
  // which only the caller of a lookup reads: the memory that a lookup
  // touches stays dense (a large load's entries and ids take well under
  // half of it), so fewer lookups miss the caches.
  StringArena arena_;
  StringArena textArena_;
};

}  // namespace kiv
