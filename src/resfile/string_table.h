// SPDX-License-Identifier: MIT
// StringTable: the strings of the current language, keyed by string id.
//
// A chained hash table with its own hash (hashString), 1000 chains at
// construction, doubling whenever the entries exceed 0.8 times the chains,
// and a fixed chain discipline: the newest entry heads its chain and
// growth walks the old chains in order, head to tail, pushing every entry at
// the head of its new chain. Of two entries with one id, find() therefore
// returns the later record's entry after an even number of growths (none
// included) since the later insertion, the earlier one's after an odd
// number.
//
// The table keeps the records of one "data" payload: loadData replaces the
// contents. The payload is read as one block, in a few large reads, and
// parsed where it lies: each string's last unit is overwritten with a zero
// in place, and an entry is its record's first byte in the block (see
// StringEntry). The chains are built once, when the records are parsed,
// at their final number and in the order the growths would have left
// them, so a load never moves an entry.
//
// The chains lie in one array of 8-byte slots (an entry's hash and where
// its record lies): each chain's entries in its order, one run after the
// other in chain order, chain c's run starting at slot c, or right after
// the runs before it when they reach that far. A slot that no run reaches
// holds no record. A lookup starts at its chain's slot and reads on past
// the runs of earlier chains until its own run ends, at a slot of a later
// chain or of no record; a binary search takes over after a few slots, so
// that however the runs crowd each other a lookup reads O(log n) slots,
// and a hit near its chain's slot reads one line of the array and then
// the record. The array takes 8 bytes a chain and 8 an entry beyond the
// chains used, small enough to stay in the caches that the lookups of a
// large table would otherwise leave for memory. A record whose id is
// absent can never be found: it stands in no chain, but it counts for the
// growth rule like every other. A lookup hashes once and allocates
// nothing. A chain longer than SortedChains::kLongChain at the end of a
// load (ids made to share a hash) takes no slot: it is searched in a
// sorted index instead, with the same answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/text.h"
#include "resfile/chain_index.h"
#include "resfile/payload_block.h"
#include "resfile/sorted_chains.h"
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
  // One entry with a present id, or a slot that no run reaches (record
  // kNoRecord). A record starts at an even offset in the block, and
  // `record` holds half of it.
  struct Slot {
    std::uint32_t hash;
    std::uint32_t record;
  };

 public:
  static constexpr std::int32_t kInitialBucketCount = 1000;

  // The memory of a table's contents, handed from one table to the next
  // load (takeMemory, loadData): the payload block (PayloadBlock::allocate
  // says when it serves again) and the slots' array (when it holds the
  // new slots and is at most twice their size).
  struct Memory {
    PayloadBlock block;
    std::vector<Slot> slots;
  };

  // An empty table of 1000 chains. Nothing is allocated until a load
  // inserts the first entry with an id.
  StringTable();
  StringTable(const StringTable&) = delete;
  StringTable& operator=(const StringTable&) = delete;
  ~StringTable() = default;

  // Replaces the contents with the records of the "data" payload at the
  // stream's position: clear(), the record count (readRecordCount), then
  // each record (32-bit value, then id, local, default and extra counted
  // strings) checked and inserted in file order. Bytes after the last record
  // are not read. A record count that the rest of the stream cannot hold
  // fails before any record is read; a record that fails to read is dropped
  // and the failure propagates, the complete records before it staying in
  // the table. Memory follows the bytes the file really holds, whatever the
  // stream's size claims. A record with an id that starts more than 8 GiB
  // into the payload fails like a record that fails to read (a slot holds
  // half its offset in 32 bits). Raises the generic failure on a short read
  // or a count that breaks a limit, std::bad_alloc when memory runs out.
  // The memory of `spare` (another table's, see takeMemory) serves the load
  // where it fits, else the table's own block does; the rest is released.
  void loadData(Stream& stream, Memory spare = {});

  // clear(), answering the memory that held the contents, for a later load
  // to fill (see loadData): a reload of a large payload then needs no new
  // pages.
  Memory takeMemory() noexcept;

  // An id as lookups take it: its text with its hash and length, found
  // once. Every table hashes alike, so one key serves a lookup in each of
  // several tables (a language and its fallbacks) without hashing again.
  struct Key {
    const WChar* id;  // null: no entry matches
    std::uint32_t hash;
    std::size_t length;  // units before the terminator
  };
  static Key keyOf(const WChar* id) {
    Key key{id, 0, 0};
    if (id != nullptr) key.hash = hashStringLength(id, &key.length);
    return key;
  }

  // The first entry of the id's chain whose stored hash equals the id's hash
  // and whose id text equals id unit by unit (case significant); null when
  // none does, for a null id, and never an entry with an absent id.
  const StringEntry* find(const Key& key) const;
  const StringEntry* find(const WChar* id) const { return find(keyOf(id)); }

  // Destroys every entry; the number of chains stays as it is.
  void clear() noexcept;

  std::int32_t bucketCount() const { return bucketCount_; }
  std::int32_t count() const { return count_; }

  // Bytes the table holds: the slots, the sorted chains and the payload
  // block.
  std::size_t memoryUsage() const;

  // Calls visit(entry) for every entry with a present id, in file order;
  // what find() answers for an id shared by several entries is the one to
  // trust, so a reader that builds its own index checks it (see Utf8Table).
  template <typename Visit>
  void forEachEntry(Visit&& visit) const {
    // The records kept lie one after the other from the block's start.
    const std::uint8_t* at = payload_.data();
    for (std::int32_t i = 0; i < count_; ++i) {
      const StringEntry* entry = reinterpret_cast<const StringEntry*>(at);
      if (entry->id() != nullptr) visit(entry);
      at = StringEntry::after(entry->extraField());
    }
  }

  // The number of slots find(id) reads before it answers (in a sorted
  // chain, the ids compared), for tests and benchmarks of the layout.
  std::size_t probeCount(const WChar* id) const;

 private:
  static constexpr std::uint32_t kNoRecord = ~std::uint32_t{0};
  // The largest offset a slot can hold: a record starting beyond it fails
  // the load (see loadData), the records before it staying.
  static constexpr std::uint64_t kMaxRecordOffset =
      2 * std::uint64_t{kNoRecord - 1};
  class Loader;

  // A record with a present id, as a load parses it: where it lies (half
  // its offset, as in a slot), its id's hash, and `key`: the table's
  // growths before it was counted, which buildChains turns into its chain
  // (key >> 1) and whether an odd number of growths followed it (key & 1),
  // all the layout's passes need.
  struct Pending {
    std::uint32_t record;
    std::uint32_t hash;
    std::uint32_t key;
  };

  // Counts one more record, doubling the chains (in number only: the
  // chains are built at the end) when the entries exceed 0.8 times them.
  void countRecord();
  // Lays out the chains of the records a load parsed, in the order growth
  // after growth would have left them, and sorts the long ones. On
  // std::bad_alloc no entry can be found.
  void buildChains(std::vector<Pending>& pending, Memory& spare);
  // Hands the entries of the long chains, in chain order, to sorted_.
  void sortLongChains(std::vector<Pending>& longEntries);
  const StringEntry* entryOf(std::uint64_t offset) const;
  // A record's offset in the block, from the half of it that a slot or a
  // Pending holds.
  static std::uint64_t offsetOf(std::uint32_t record) {
    return std::uint64_t{record} * 2;
  }
  // find()'s search; *probes counts the slots read.
  const StringEntry* walk(const Key& key, std::size_t* probes) const;

  // The runs, ending with a slot of no record; empty until a load finds an
  // entry.
  std::vector<Slot> slots_;
  SortedChains sorted_;
  PayloadBlock payload_;
  std::int32_t bucketCount_;
  ChainIndex chainOf_;  // a hash's chain among bucketCount_
  std::int32_t count_ = 0;
  std::uint32_t growths_ = 0;  // doublings since the last clear()
};

}  // namespace kiv
