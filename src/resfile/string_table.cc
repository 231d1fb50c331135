// SPDX-License-Identifier: MIT
#include "resfile/string_table.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

#include "platform/failure.h"
#include "platform/platform.h"
#include "resfile/counted_string.h"
#include "stream/coding.h"

namespace kiv {
namespace {

// The smallest record: a 32-bit value and four absent strings.
constexpr std::int64_t kMinRecordSize = 4 + 4 * 4;
// The smallest record with a present id: its one unit adds six bytes.
constexpr std::int64_t kMinRecordWithId = kMinRecordSize + 2;

// A payload is read in pieces of this size, each parsed right after its
// read while it is still in the caches. A piece of a whole window or more
// goes from the file straight into the payload block.
constexpr std::uint64_t kPieceSize = 1u << 20;

// Payloads larger than this are probed for their last byte before their
// block is allocated, so that a chunk length that lies costs nothing.
constexpr std::int64_t kProbeThreshold = 64 * 1024;

// How many entries ahead the count or the slot of an entry's chain is
// asked for while the chains are laid out.
constexpr std::size_t kPrefetchAhead = 16;

// `spare`, emptied, when its storage holds `n` elements and is at most
// twice that (a table loaded again reuses the arrays of the one before);
// an empty vector otherwise. `spare` is left empty either way.
template <typename T>
std::vector<T> reuse(std::vector<T>& spare, std::size_t n) {
  std::vector<T> kept = std::move(spare);  // leaves spare empty
  kept.clear();
  if (kept.capacity() < n || kept.capacity() / 2 > n) {
    std::vector<T>().swap(kept);
  }
  return kept;
}

// Whether the byte at `at` can be read; the position is left anywhere.
bool byteHeld(Stream& stream, std::int64_t at) {
  try {
    std::uint8_t b;
    stream.seek(at);
    stream.read(&b, 1);
    return true;
  } catch (...) {
    return false;
  }
}

// How many of the `want` bytes from `start` on the stream really holds,
// `known` of them being held already: the largest n whose last byte can
// be read, found by bisection.
std::int64_t bytesHeld(Stream& stream, std::int64_t start, std::int64_t known,
                       std::int64_t want) {
  if (want <= known || byteHeld(stream, start + want - 1)) return want;
  std::int64_t lo = known, hi = want;  // lo bytes held, hi not
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (byteHeld(stream, start + mid - 1)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

}  // namespace

std::uint32_t readRecordCount(Stream& stream) {
  const std::uint32_t records = readU32(stream);
  const std::int64_t remaining = stream.size() - stream.tell();
  if (static_cast<std::int64_t>(records) * kMinRecordSize > remaining) {
    raiseFailure();
  }
  return records;
}

inline void StringTable::countRecord() {
  ++count_;
  // count > 0.8 * bucketCount, in integers: the table doubles.
  if (static_cast<std::int64_t>(count_) * 5 >
      static_cast<std::int64_t>(bucketCount_) * 4) {
    bucketCount_ =
        static_cast<std::int32_t>(2 * static_cast<std::uint32_t>(bucketCount_));
    ++growths_;
  }
}

// Reads one payload into the table's block piece by piece and parses its
// records where they lie, a batch at a time.
class StringTable::Loader {
 public:
  Loader(StringTable& table, Stream& stream, std::uint32_t records,
         PayloadBlock spare)
      : table_(table),
        stream_(stream),
        records_(records),
        spare_(std::move(spare)) {}

  void run() {
    start_ = stream_.tell();
    const std::int64_t want = stream_.size() - start_;
    std::int64_t held = want;
    if (want > kProbeThreshold) held = bytesHeld(stream_, start_, 0, want);
    if (static_cast<std::uint64_t>(held) > SIZE_MAX / 2) raiseFailure();
    held_ = static_cast<std::uint64_t>(held);
    table_.payload_ = PayloadBlock::allocate(static_cast<std::size_t>(held_),
                                             std::move(spare_));
    block_ = table_.payload_.data();
    // Room for every record with an id that the bytes held can hold, so
    // that a count that lies costs no more than the file's real size.
    const std::uint64_t mostWithId =
        held_ / static_cast<std::uint64_t>(kMinRecordWithId);
    pending_.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(records_, mostWithId)));
    std::uint64_t at = 0;
    for (std::uint32_t i = 0; i < records_; ++i) at = parseRecord(at);
  }

  // The records with a present id parsed so far, in file order: complete
  // ones only, also after a failure.
  std::vector<Pending>& pending() { return pending_; }

 private:
  // Parses the record at `at` (checking every count), writes each string's
  // terminator in place and queues the record; answers where the next one
  // starts.
  std::uint64_t parseRecord(std::uint64_t at) {
    std::uint64_t p = at + 4;  // the value is read by the entry
    const std::uint32_t idCount = countAt(p);
    p = string(p, idCount);
    // The local, default and extra strings: checked and terminated, never
    // read through (a plural message's forms are found at lookup).
    for (int k = 0; k < 3; ++k) p = string(p, countAt(p));
    if (idCount != 0) {
      if (at > kMaxRecordOffset) raiseFailure();
      // The id is terminated in place; a zero unit inside it ends it there.
      // The fields are stored one by one where the entry lies: a whole
      // Pending built first and copied in would be read back as wider
      // loads just after narrower stores, which the processor cannot
      // forward.
      Pending& queued = pending_.emplace_back();
      queued.record = static_cast<std::uint32_t>(at >> 1);
      queued.hash = hashStringUnits(
          reinterpret_cast<const WChar*>(block_ + at + 8), idCount - 1);
      queued.key = table_.growths_;
    }
    table_.countRecord();
    return p;
  }

  // The count at p, once its bytes are there.
  std::uint32_t countAt(std::uint64_t p) {
    need(p + 4);
    return decodeU32(block_ + p);
  }

  // Checks the string whose count n stands at p, terminates it in place and
  // answers where the next field starts.
  std::uint64_t string(std::uint64_t p, std::uint32_t n) {
    p += 4;
    if (n == 0) return p;
    // 2*n must fit in 32 bits.
    if (n >= 0x80000000u) raiseFailure();
    const std::uint64_t end = p + 2 * std::uint64_t{n};
    need(end);
    WChar* units = reinterpret_cast<WChar*>(block_ + p);
    unitsFromLittleEndian(units, n);
    // The stored terminator is never trusted; written only when it is not
    // a zero already, so that the lines of a well-formed file stay clean.
    if (units[n - 1] != 0) units[n - 1] = 0;
    return end;
  }

  // Makes the block's bytes before `end` present, reading on as needed.
  // Bytes already read are held (read_ <= held_), so the common case asks
  // one question; it comes up several times for every record.
  void need(std::uint64_t end) {
    if (end <= read_) return;
    for (;;) {
      if (end > held_) raiseFailure();
      if (read_ >= end) return;
      readPiece();  // reads on, or finds that the stream ends sooner
    }
  }

  void readPiece() {
    const std::uint64_t piece = std::min(kPieceSize, held_ - read_);
    try {
      stream_.seek(start_ + static_cast<std::int64_t>(read_));
      stream_.read(block_ + read_, static_cast<std::int32_t>(piece));
      read_ += piece;
      return;
    } catch (...) {
    }
    // The stream ends sooner than it claimed: keep the bytes it holds,
    // so that the records complete before its end are kept.
    const auto from = static_cast<std::int64_t>(read_);
    const std::int64_t held =
        bytesHeld(stream_, start_ + from, 0, static_cast<std::int64_t>(piece));
    if (held > 0) {
      stream_.seek(start_ + from);
      stream_.read(block_ + read_, static_cast<std::int32_t>(held));
    }
    read_ += static_cast<std::uint64_t>(held);
    held_ = read_;
  }

  StringTable& table_;
  Stream& stream_;
  const std::uint32_t records_;
  PayloadBlock spare_;  // offered for the payload, released once it is placed
  std::int64_t start_ = 0;
  std::uint8_t* block_ = nullptr;
  std::uint64_t held_ = 0;  // bytes of the block the stream holds
  std::uint64_t read_ = 0;  // bytes of the block read so far
  std::vector<Pending> pending_;
};

StringTable::StringTable()
    : bucketCount_(kInitialBucketCount), chainOf_(kInitialBucketCount) {}

void StringTable::loadData(Stream& stream, Memory spare) {
  if (!spare.block.mapped()) spare.block = std::move(payload_);
  clear();
  const std::uint32_t records = readRecordCount(stream);
  if (records == 0) return;
  Loader loader(*this, stream, records, std::move(spare.block));
  try {
    loader.run();
  } catch (...) {
    // The records kept before the failure are searched as after a load.
    buildChains(loader.pending(), spare);
    throw;
  }
  buildChains(loader.pending(), spare);
}

void StringTable::sortLongChains(std::vector<Pending>& longEntries) {
  // The entries came in chain order within each chain; a stable sort by
  // chain keeps it.
  std::stable_sort(longEntries.begin(), longEntries.end(),
                   [](const Pending& a, const Pending& b) {
                     return (a.key >> 1) < (b.key >> 1);
                   });
  std::vector<SortedChains::Member> members;
  for (std::size_t i = 0; i < longEntries.size();) {
    const std::uint32_t chain = longEntries[i].key >> 1;
    members.clear();
    for (; i < longEntries.size() && (longEntries[i].key >> 1) == chain; ++i) {
      const std::uint64_t offset = offsetOf(longEntries[i].record);
      const WChar* id =
          reinterpret_cast<const WChar*>(entryOf(offset)->idField() + 4);
      members.push_back(
          {id, static_cast<std::uint32_t>(std::char_traits<WChar>::length(id)),
           offset});
    }
    sorted_.add(chain, members);
  }
}

void StringTable::buildChains(std::vector<Pending>& pending, Memory& spare) {
  chainOf_ = ChainIndex(static_cast<std::uint32_t>(bucketCount_));
  if (pending.empty()) return;
  try {
    // Each chain's length first, and each entry's chain with the parity of
    // the growths after it (chains number below 2^31, so both fit in the
    // key). Copies in locals: a store through a pointer may alias any
    // member, which the compiler would otherwise read again each time.
    const auto chains = static_cast<std::uint32_t>(bucketCount_);
    std::vector<std::uint32_t> cursors(chains);
    std::uint32_t* const cursor = cursors.data();
    const ChainIndex chainOf = chainOf_;
    const std::uint32_t growths = growths_;
    bool anyLong = false;
    const std::size_t n = pending.size();
    for (std::size_t i = 0; i < n; ++i) {
#if defined(__GNUC__)
      // The counts of a large table lie beyond the first caches.
      if (i + kPrefetchAhead < n) {
        __builtin_prefetch(
            cursor + chainOf.of(pending[i + kPrefetchAhead].hash), 1);
      }
#endif
      Pending& e = pending[i];
      const std::uint32_t chain = chainOf.of(e.hash);
      anyLong |= ++cursor[chain] == SortedChains::kLongChain + 1;
      e.key = chain << 1 | ((growths - e.key) & 1);
    }
    // Then where each run starts: at its chain's slot, or right after the
    // runs before it when they reach that far. A long chain takes no slot;
    // its cursor is kLong. `cursor` then moves on as its run is filled.
    constexpr std::uint32_t kLong = kNoRecord;
    std::uint32_t end = 0;
    for (std::uint32_t c = 0; c < chains; ++c) {
      const std::uint32_t length = cursor[c];
      if (length > SortedChains::kLongChain) {
        cursor[c] = kLong;
        continue;
      }
      const std::uint32_t start = std::max(c, end);
      cursor[c] = start;
      if (length != 0) end = start + length;
    }
    // Every chain has its slot, the runs may reach past the last one, and
    // a slot of no record closes the array. Slots no run reaches stay so.
    end = std::max(end, chains);
    slots_ = reuse(spare.slots, std::size_t{end} + 1);
    slots_.assign(std::size_t{end} + 1, Slot{0, kNoRecord});
    Slot* const slots = slots_.data();
    // The order of a chain is that of a table that grew as the records
    // came: each entry put at its chain's head, each growth reversing
    // every chain (its entries move, head to tail, each to the head of
    // its new chain, and entries that share a chain at the end shared
    // one at every size before). An entry followed by an even number of
    // growths therefore ends before every entry that came before it, one
    // followed by an odd number after them: the chain is the first kind
    // newest first, then the second kind oldest first. Two passes put
    // each chain's entries into its run in exactly that order.
    std::vector<Pending> longEntries;
    const auto pass = [&](std::uint32_t odd, bool forward) {
      for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = forward ? k : n - 1 - k;
#if defined(__GNUC__)
        // The runs lie all over their array, and one entry after the other
        // would wait for each in turn; a run starts at or near its chain's
        // slot.
        if (k + kPrefetchAhead < n) {
          const std::size_t ahead =
              forward ? k + kPrefetchAhead : n - 1 - k - kPrefetchAhead;
          const std::uint32_t chain = pending[ahead].key >> 1;
          __builtin_prefetch(cursor + chain, 1);
          __builtin_prefetch(slots + chain, 1);
        }
#endif
        const Pending& e = pending[i];
        if ((e.key & 1) != odd) continue;
        std::uint32_t& at = cursor[e.key >> 1];
        if (at == kLong) {
          longEntries.push_back(e);
        } else {
          slots[at++] = Slot{e.hash, e.record};
        }
      }
    };
    pass(0, false);
    pass(1, true);
    if (anyLong) sortLongChains(longEntries);
  } catch (...) {
    // Out of memory: no entry can be found rather than a wrong one.
    std::vector<Slot>().swap(slots_);
    sorted_.clear();
    throw;
  }
}

inline const StringEntry* StringTable::entryOf(std::uint64_t offset) const {
  return reinterpret_cast<const StringEntry*>(payload_.data() +
                                              static_cast<std::size_t>(offset));
}

namespace {

// Slots read one by one from a hash's chain before a binary search takes
// over: a line of the array.
constexpr std::size_t kLinearSlots = 8;

}  // namespace

inline const StringEntry* StringTable::walk(const Key& key,
                                            std::size_t* probes) const {
  *probes = 0;
  const WChar* const id = key.id;
  if (!id || slots_.empty()) return nullptr;
  const std::size_t length = key.length;
  const std::uint32_t h = key.hash;
  // No stored id is that long (counts stay below 2^31).
  if (length >= 0x7FFFFFFFu) return nullptr;
  const std::uint32_t chain = chainOf_.of(h);
  if (!sorted_.empty() && sorted_.holds(chain)) {
    std::uint64_t record;
    return sorted_.find(chain, id, length, probes, &record) ? entryOf(record)
                                                            : nullptr;
  }
  // The id's entries lie in its chain's run, which starts at the chain's
  // slot or after it, past the runs of chains before it, and ends before
  // the first slot of a later chain or of no record; the last slot is of
  // no record, so every search stops there at the latest.
  const Slot* s = slots_.data() + chain;
  for (std::size_t read = 1;; ++read, ++s) {
    ++*probes;
    if (s->record == kNoRecord) return nullptr;
    if (s->hash == h) {
      // The stored id: at least `length` units before its terminator,
      // equal to id's, and a zero unit right after them.
      const StringEntry* e = entryOf(offsetOf(s->record));
      const std::uint32_t count = StringEntry::countAt(e->idField());
      const WChar* text = reinterpret_cast<const WChar*>(e->idField() + 4);
      if (count - 1 >= length && std::equal(id, id + length, text) &&
          text[length] == 0) {
        return e;
      }
    } else if (chainOf_.of(s->hash) > chain) {
      return nullptr;
    }
    if (read == kLinearSlots) {
      // Runs crowded together: the run is found by a binary search for the
      // first slot that is of no record or of the chain or a later one (in
      // that order the slots lie). The search happens once; the run itself
      // is at most SortedChains::kLongChain slots.
      const Slot* lo = s + 1;
      const Slot* hi = slots_.data() + (slots_.size() - 1);
      while (lo < hi) {
        const Slot* mid = lo + (hi - lo) / 2;
        ++*probes;
        if (mid->record != kNoRecord && chainOf_.of(mid->hash) < chain) {
          lo = mid + 1;
        } else {
          hi = mid;
        }
      }
      s = lo - 1;
    }
  }
}

const StringEntry* StringTable::find(const Key& key) const {
  std::size_t probes;
  return walk(key, &probes);
}

std::size_t StringTable::probeCount(const WChar* id) const {
  std::size_t probes;
  walk(keyOf(id), &probes);
  return probes;
}

StringTable::Memory StringTable::takeMemory() noexcept {
  Memory memory{std::move(payload_), std::move(slots_)};
  clear();
  return memory;
}

void StringTable::clear() noexcept {
  std::vector<Slot>().swap(slots_);
  sorted_.clear();
  payload_ = PayloadBlock();
  count_ = 0;
  growths_ = 0;
}

std::size_t StringTable::memoryUsage() const {
  return slots_.capacity() * sizeof(Slot) + sorted_.memoryUsage() +
         payload_.size();
}

}  // namespace kiv
