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

// How many insertions ahead the chain head of an entry is asked for: the
// heads lie all over their array, and one insertion after the other would
// wait for each in turn.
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
      // The id is terminated in place; a zero unit inside it ends it there.
      // The fields are stored one by one where the entry lies: a whole
      // Pending built first and copied in would be read back as 16 bytes
      // just after two narrower stores, which the processor cannot forward.
      Pending& queued = pending_.emplace_back();
      queued.record = at;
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

void StringTable::sortLongChains(bool anyLong) {
  try {
    std::vector<SortedChains::Member> members;
    for (std::uint32_t c = 0; anyLong && c < chainLengths_.size(); ++c) {
      if (chainLengths_[c] <= SortedChains::kLongChain) continue;
      members.clear();
      forEachInChain(c, [&](const Slot& slot) {
        const WChar* id =
            reinterpret_cast<const WChar*>(entryOf(slot.record)->idField() + 4);
        members.push_back(
            {id,
             static_cast<std::uint32_t>(std::char_traits<WChar>::length(id)),
             slot.record});
      });
      sorted_.add(c, members);
    }
  } catch (...) {
    // Chains not sorted are walked: slower, with the same answers.
    std::vector<std::uint8_t>().swap(chainLengths_);
    throw;
  }
  std::vector<std::uint8_t>().swap(chainLengths_);
}

void StringTable::buildChains(std::vector<Pending>& pending, Memory& spare) {
  bool anyLong = false;
  try {
    chainOf_ = ChainIndex(static_cast<std::uint32_t>(bucketCount_));
    if (!pending.empty()) {
      buckets_ = reuse(spare.buckets, static_cast<std::uint32_t>(bucketCount_));
      buckets_.assign(static_cast<std::uint32_t>(bucketCount_),
                      Slot{kNoRecord, 0, 0});
      // Each chain's length first: the entries that follow another in
      // their chain, which the second array holds, are the entries less
      // the chains used, so it is allocated once at its size. Each entry's
      // chain is found here once, and kept with the parity of the growths
      // after it (chains number below 2^31, so both fit in the key).
      chainLengths_.assign(static_cast<std::uint32_t>(bucketCount_), 0);
      // Copies in locals: a store through a byte pointer may alias any
      // member, which the compiler would otherwise read again each time.
      const ChainIndex chainOf = chainOf_;
      const std::uint32_t growths = growths_;
      std::uint8_t* const lengths = chainLengths_.data();
      std::size_t chainsUsed = 0;
      bool longFound = false;
      for (Pending& e : pending) {
        const std::uint32_t chain = chainOf.of(e.hash);
        const std::uint8_t length = lengths[chain];
        chainsUsed += length == 0;
        const auto longer =
            static_cast<std::uint8_t>(length + (length != 0xFF));
        lengths[chain] = longer;
        longFound |= longer > SortedChains::kLongChain;
        e.key = chain << 1 | ((growths - e.key) & 1);
      }
      anyLong = longFound;
      // Every entry put at the head of a chain already headed moves that
      // head into the second array: exactly the entries less the chains
      // used, so the array is made at that size and filled through a
      // pointer (no check of its room per entry).
      overflow_ = reuse(spare.overflow, pending.size() - chainsUsed);
      overflow_.resize(pending.size() - chainsUsed);
      Slot* const heads = buckets_.data();
      Slot* const moved = overflow_.data();
      std::uint32_t movedCount = 0;
      const auto pushFront = [&](std::uint32_t chain, std::uint32_t hash,
                                 std::uint64_t record) {
        Slot& head = heads[chain];
        std::uint32_t next = 0;
        if (head.record != kNoRecord) {
          // The entry that headed the chain moves behind the new one.
          moved[movedCount++] = head;
          next = movedCount;
        }
        head = Slot{record, hash, next};
      };
      // The order of a chain is that of a table that grew as the records
      // came: each entry put at its chain's head, each growth reversing
      // every chain (its entries move, head to tail, each to the head of
      // its new chain, and entries that share a chain at the end shared
      // one at every size before). An entry followed by an even number of
      // growths therefore ends before every entry that came before it, one
      // followed by an odd number after them: the chain is the first kind
      // newest first, then the second kind oldest first. Two passes of
      // insertions at the head build exactly that, with no growth.
      const std::size_t n = pending.size();
      const auto pass = [&](std::uint32_t odd, bool forward) {
        for (std::size_t k = 0; k < n; ++k) {
          const std::size_t i = forward ? k : n - 1 - k;
#if defined(__GNUC__)
          if (k + kPrefetchAhead < n) {
            const std::size_t ahead =
                forward ? k + kPrefetchAhead : n - 1 - k - kPrefetchAhead;
            __builtin_prefetch(heads + (pending[ahead].key >> 1));
          }
#endif
          const Pending& e = pending[i];
          if ((e.key & 1) == odd) pushFront(e.key >> 1, e.hash, e.record);
        }
      };
      pass(1, false);
      pass(0, true);
    }
    sortLongChains(anyLong);
  } catch (...) {
    // Out of memory: no entry can be found rather than a wrong one.
    std::vector<Slot>().swap(buckets_);
    std::vector<Slot>().swap(overflow_);
    std::vector<std::uint8_t>().swap(chainLengths_);
    sorted_.clear();
    throw;
  }
}

template <typename F>
void StringTable::forEachInChain(std::uint32_t c, F f) const {
  const Slot* slot = &buckets_[c];
  if (slot->record == kNoRecord) return;
  for (;;) {
    f(*slot);
    if (slot->next == 0) return;
    slot = &overflow_[slot->next - 1];
  }
}

inline const StringEntry* StringTable::entryOf(std::uint64_t record) const {
  return reinterpret_cast<const StringEntry*>(payload_.data() +
                                              static_cast<std::size_t>(record));
}

inline const StringEntry* StringTable::walk(const Key& key,
                                            std::size_t* probes) const {
  *probes = 0;
  const WChar* const id = key.id;
  if (!id || buckets_.empty()) return nullptr;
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
  const Slot* slot = &buckets_[chain];
  if (slot->record == kNoRecord) return nullptr;
  for (;;) {
    ++*probes;
    if (slot->hash == h) {
      // The hash first, then the stored id: at least `length` units before
      // its terminator, equal to id's, and a zero unit right after them.
      const StringEntry* e = entryOf(slot->record);
      const std::uint32_t count = StringEntry::countAt(e->idField());
      const WChar* text = reinterpret_cast<const WChar*>(e->idField() + 4);
      if (count - 1 >= length && std::equal(id, id + length, text) &&
          text[length] == 0) {
        return e;
      }
    }
    if (slot->next == 0) return nullptr;
    slot = &overflow_[slot->next - 1];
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
  Memory memory{std::move(payload_), std::move(buckets_), std::move(overflow_)};
  clear();
  return memory;
}

void StringTable::clear() noexcept {
  std::vector<Slot>().swap(buckets_);
  std::vector<Slot>().swap(overflow_);
  std::vector<std::uint8_t>().swap(chainLengths_);
  sorted_.clear();
  payload_ = PayloadBlock();
  count_ = 0;
  growths_ = 0;
}

std::size_t StringTable::memoryUsage() const {
  return buckets_.capacity() * sizeof(Slot) +
         overflow_.capacity() * sizeof(Slot) + sorted_.memoryUsage() +
         payload_.size();
}

}  // namespace kiv
