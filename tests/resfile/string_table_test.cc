// SPDX-License-Identifier: MIT
#include "resfile/string_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/failure.h"
#include "platform/testing/fault_injection.h"
#include "resfile/chain_index.h"
#include "resfile/string_hash.h"
#include "stream/memory_stream.h"
#include "support/colliding_ids.h"
#include "support/fixture_builder.h"

namespace kiv {
namespace {

using test::absentString;
using test::Bytes;
using test::concat;
using test::countedString;
using test::rawCountedString;
using test::u32le;
using Opt = std::optional<std::u16string>;

Bytes counted(const Opt& text) {
  return text ? countedString(*text) : absentString();
}

// One record of a "data" payload; std::nullopt strings are absent.
Bytes record(std::uint32_t value, Opt id, Opt local, Opt def = u"",
             Opt extra = std::nullopt) {
  return concat({u32le(value), counted(id), counted(local), counted(def),
                 counted(extra)});
}

std::u16string idOf(int i) {
  std::u16string s = u"id.";
  for (char c : std::to_string(i)) s.push_back(static_cast<char16_t>(c));
  return s;
}

// A payload of n records "id.1" ... "id.n" with value i; record `dupOf`
// (1-based, 0 for none) takes the id of record `dupAs` instead.
Bytes numberedPayload(int n, int dupAs = 0, int dupOf = 0) {
  std::vector<test::StringRecord> records;
  for (int i = 1; i <= n; ++i) {
    records.push_back({static_cast<std::uint32_t>(i),
                       idOf(i == dupOf ? dupAs : i), u"local " + idOf(i), u"",
                       std::nullopt});
  }
  return test::stringTable(records);
}

// A stream over another that claims a larger size than the other holds,
// as a chunk whose length lies about the file: reads past the real end fail.
class LyingStream : public Stream {
 public:
  LyingStream(Stream& source, std::int64_t claimed)
      : source_(source), claimed_(claimed) {}
  ~LyingStream() override = default;
  void addRef() override {}
  void release() override {}
  std::int64_t tell() override { return source_.tell(); }
  std::int64_t size() override { return claimed_; }
  void seek(std::int64_t position) override { source_.seek(position); }
  void write(const void*, std::int32_t) override { raiseFailure(); }
  void read(void* buffer, std::int32_t count) override {
    if (source_.size() - source_.tell() < count) raiseFailure();
    source_.read(buffer, count);
  }
  void insertBytes(std::int64_t) override { raiseFailure(); }
  void removeBytes(std::int64_t) override { raiseFailure(); }

 private:
  Stream& source_;
  std::int64_t claimed_;
};

void load(StringTable& table, const Bytes& bytes) {
  auto stream = MemoryStream::create(bytes);
  table.loadData(*stream);
}

TEST(StringTableTest, NewTableIsEmptyWithThousandBuckets) {
  StringTable table;
  EXPECT_EQ(table.bucketCount(), 1000);
  EXPECT_EQ(table.count(), 0);
  EXPECT_EQ(table.find(u"anything"), nullptr);
  EXPECT_EQ(table.find(u""), nullptr);
  EXPECT_EQ(table.find(nullptr), nullptr);
}

TEST(StringTableTest, RecordCountZeroLeavesTableEmpty) {
  StringTable table;
  load(table, numberedPayload(3));
  load(table, u32le(0));
  EXPECT_EQ(table.count(), 0);
  EXPECT_EQ(table.find(u"id.1"), nullptr);
}

TEST(StringTableTest, StoresEveryField) {
  StringTable table;
  load(table, concat({u32le(2),
                      record(0xDEADBEEFu, u"menu.file.open", u"Öffnen", u"Open",
                             u"extra"),
                      record(7, u"second", std::nullopt, std::nullopt),
                      u32le(12345)}));  // bytes after the last record: unread
  ASSERT_EQ(table.count(), 2);
  const StringEntry* e = table.find(u"menu.file.open");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(std::u16string(e->id()), u"menu.file.open");
  EXPECT_EQ(std::u16string(e->localString()), u"Öffnen");
  EXPECT_EQ(std::u16string(e->defaultString()), u"Open");
  EXPECT_EQ(std::u16string(e->extraString()), u"extra");
  EXPECT_EQ(e->recordValue(), 0xDEADBEEFu);

  const StringEntry* s = table.find(u"second");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->localString(), nullptr);
  EXPECT_EQ(s->defaultString(), nullptr);
  EXPECT_EQ(s->extraString(), nullptr);
}

TEST(StringTableTest, GrowthAtEightHundredAndOne) {
  struct Case {
    int records;
    std::int32_t buckets;
  };
  const Case cases[] = {{800, 1000}, {801, 2000}, {1600, 2000}, {1601, 4000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    StringTable table;
    load(table, numberedPayload(c.records));
    EXPECT_EQ(table.count(), c.records);
    EXPECT_EQ(table.bucketCount(), c.buckets);
    for (int i = 1; i <= c.records; ++i) {
      const StringEntry* e = table.find(idOf(i).c_str());
      ASSERT_NE(e, nullptr) << i;
      EXPECT_EQ(e->recordValue(), static_cast<std::uint32_t>(i));
    }
  }
}

TEST(StringTableTest, ClearKeepsBucketCount) {
  StringTable table;
  load(table, numberedPayload(801));
  ASSERT_EQ(table.bucketCount(), 2000);
  table.clear();
  EXPECT_EQ(table.count(), 0);
  EXPECT_EQ(table.bucketCount(), 2000);
  EXPECT_EQ(table.find(idOf(1).c_str()), nullptr);
  load(table, numberedPayload(801));
  EXPECT_EQ(table.bucketCount(), 2000);
  EXPECT_EQ(table.count(), 801);
}

TEST(StringTableTest, DuplicateIdsFollowChainDiscipline) {
  struct Case {
    const char* name;
    int records;
    int dupAs;  // record dupOf gets record dupAs's id
    int dupOf;
    std::uint32_t found;  // record value find() returns
  };
  const Case cases[] = {
      // Newest heads its chain, no growth since: the later record.
      {"records 1 and 2, no growth", 2, 1, 2, 2},
      // The growth at 801 reverses the two: the earlier record.
      {"records 1 and 801, one growth", 801, 1, 801, 1},
      {"records 1 and 800, one growth after both", 801, 1, 800, 1},
      // Two growths (801 and 1601) after both: the later record again.
      {"records 1 and 2, two growths", 1601, 1, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringTable table;
    load(table, numberedPayload(c.records, c.dupAs, c.dupOf));
    const StringEntry* e = table.find(idOf(c.dupAs).c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->recordValue(), c.found);
  }
}

// A load cut short keeps the complete records before the cut, their
// chains as many and in the order that growth after growth would have
// left them: the growths that the kept records reached decide which of two
// equal ids answers.
TEST(StringTableTest, ALoadCutShortOrdersItsChainsByTheGrowthsReached) {
  struct Case {
    int kept;             // complete records before the cut
    std::int32_t chains;  // the chains after the load
    std::uint32_t found;  // what the id of records 1 and 2 answers
  };
  const Case cases[] = {
      {700, 1000, 2},   // no growth: the later record
      {900, 2000, 1},   // the growth at 801: the earlier one
      {1700, 4000, 2},  // growths at 801 and 1601: the later again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    std::vector<Bytes> parts = {u32le(static_cast<std::uint32_t>(c.kept + 1))};
    for (int i = 1; i <= c.kept; ++i) {
      parts.push_back(record(static_cast<std::uint32_t>(i),
                             i == 2 ? idOf(1) : idOf(i), u"text"));
    }
    parts.push_back({5, 0});  // inside the next record's value
    StringTable table;
    EXPECT_THROW(load(table, concat(parts)), std::exception);
    EXPECT_EQ(table.count(), c.kept);
    EXPECT_EQ(table.bucketCount(), c.chains);
    const StringEntry* e = table.find(idOf(1).c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->recordValue(), c.found);
    const StringEntry* last = table.find(idOf(c.kept).c_str());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->recordValue(), static_cast<std::uint32_t>(c.kept));
  }
}

// Ids that share one hash fill one chain at every table size. Such a chain
// is searched in sorted order; which record a duplicate id answers is the
// chain discipline's all the same, and every other id is found.
TEST(StringTableTest, CollidingIdsKeepTheDuplicateOrder) {
  const std::vector<std::u16string> colliding = test::collidingIds(6);
  // Records 1..63 hold colliding[0..62]; colliding[63] stays out.
  constexpr int kColliding = 63;
  struct Case {
    const char* name;
    int records;                   // numbered fillers after the colliding ids
    std::vector<int> duplicateAt;  // records that repeat colliding[3]
    std::uint32_t found;           // the record colliding[3] answers
  };
  const Case cases[] = {
      {"a later copy, no growth", 70, {66}, 66},
      {"a later copy, one growth after it", 801, {66}, 4},
      {"a later copy, two growths after it", 1601, {66}, 66},
      // Before the growth at 801: 66 then 4 at the chain's head; reversed by
      // it, then 900 put in front; all reversed by the growth at 1601.
      {"two later copies, one on each side of a growth", 1601, {66, 900}, 66},
      // The last record's insertion grows the table, which reverses it too.
      {"two later copies, the second the last record", 1601, {66, 1601}, 66},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<test::StringRecord> records;
    for (int i = 1; i <= c.records; ++i) {
      std::u16string id = idOf(i);
      if (i <= kColliding) id = colliding[static_cast<std::size_t>(i - 1)];
      for (int d : c.duplicateAt) {
        if (i == d) id = colliding[3];
      }
      records.push_back(
          {static_cast<std::uint32_t>(i), id, u"local", u"", std::nullopt});
    }
    StringTable table;
    load(table, test::stringTable(records));
    const StringEntry* dup = table.find(colliding[3].c_str());
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->recordValue(), c.found);
    for (int i = 0; i < kColliding; ++i) {
      if (i == 3) continue;
      const std::u16string& id = colliding[static_cast<std::size_t>(i)];
      const StringEntry* e = table.find(id.c_str());
      ASSERT_NE(e, nullptr) << "colliding id " << i;
      EXPECT_EQ(e->recordValue(), static_cast<std::uint32_t>(i + 1));
      // A binary search over at most 63 distinct ids: never a walk of the
      // whole chain.
      EXPECT_LE(table.probeCount(id.c_str()), 7u) << "colliding id " << i;
    }
    EXPECT_EQ(table.find(colliding[kColliding].c_str()), nullptr);
    EXPECT_LE(table.probeCount(colliding[kColliding].c_str()), 7u);
    // A prefix of a colliding id and an id one unit longer are other ids.
    const std::u16string prefix = colliding[5].substr(0, 5);
    EXPECT_EQ(table.find(prefix.c_str()), nullptr);
    EXPECT_EQ(table.find((colliding[5] + u"x").c_str()), nullptr);
    const StringEntry* filler = table.find(idOf(c.records).c_str());
    if (c.records > kColliding && c.duplicateAt.back() != c.records) {
      ASSERT_NE(filler, nullptr);
      EXPECT_EQ(filler->recordValue(), static_cast<std::uint32_t>(c.records));
    }
  }
}

// Ids chosen to crowd the first chains (up to SortedChains::kLongChain
// each, so none is sorted) push every later run far from its chain's
// slot: each entry is still found, each absent id still missed, and a
// lookup reads a bounded number of slots instead of walking the crowd.
TEST(StringTableTest, CrowdedRunsAreFoundInFewReads) {
  constexpr int kRecords = 20000;  // 32,000 chains
  constexpr std::uint32_t kChains = 32000;
  constexpr std::uint32_t kCrowdedChains = 1000;
  constexpr int kCrowded = 12000;
  const ChainIndex chainOf(kChains);
  const auto chainOfId = [&](const std::u16string& id) {
    return chainOf.of(hashString(id.c_str()));
  };
  std::vector<int> perChain(kCrowdedChains, 0);
  std::vector<std::u16string> crowded, absentCrowded, elsewhere;
  for (int i = 0; crowded.size() < kCrowded || absentCrowded.size() < 200;
       ++i) {
    std::u16string id = u"c." + idOf(i);
    const std::uint32_t c = chainOfId(id);
    if (c >= kCrowdedChains) continue;
    if (crowded.size() < kCrowded &&
        perChain[c] < static_cast<int>(SortedChains::kLongChain)) {
      ++perChain[c];
      crowded.push_back(std::move(id));
    } else if (crowded.size() == kCrowded) {
      absentCrowded.push_back(std::move(id));
    }
  }
  for (int i = 0; crowded.size() + elsewhere.size() < kRecords; ++i) {
    std::u16string id = idOf(i);
    if (chainOfId(id) >= kCrowdedChains) elsewhere.push_back(std::move(id));
  }
  std::vector<test::StringRecord> records;
  for (const auto* ids : {&crowded, &elsewhere}) {
    for (const std::u16string& id : *ids) {
      records.push_back({static_cast<std::uint32_t>(records.size()), id,
                         u"text", u"", std::nullopt});
    }
  }
  StringTable table;
  load(table, test::stringTable(records));
  ASSERT_EQ(table.bucketCount(), static_cast<std::int32_t>(kChains));
  // Eight slots, a binary search over the array, then one run.
  constexpr std::size_t kMostReads = 8 + 16 + SortedChains::kLongChain + 1;
  std::size_t mostReads = 0;
  for (const test::StringRecord& r : records) {
    const StringEntry* e = table.find(r.id->c_str());
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->recordValue(), r.value);
    mostReads = std::max(mostReads, table.probeCount(r.id->c_str()));
  }
  for (const std::u16string& id : absentCrowded) {
    ASSERT_EQ(table.find(id.c_str()), nullptr);
    mostReads = std::max(mostReads, table.probeCount(id.c_str()));
  }
  EXPECT_LE(mostReads, kMostReads);
  // The runs really were pushed far: a lookup just past the crowd reads
  // more than the linear slots.
  EXPECT_GT(mostReads, 8u);
}

TEST(StringTableTest, FindIsExactAndCaseSensitive) {
  StringTable table;
  load(table,
       concat({u32le(4), record(1, u"Menu.Open", u"x"),
               record(2, u"", u"empty id"),
               record(3, std::nullopt, u"absent id"),
               // id "ab", a zero unit, then "c" and a terminator slot
               u32le(4), rawCountedString(5, std::u16string(u"ab\0c!", 5)),
               countedString(u"l"), countedString(u"d"), absentString()}));
  EXPECT_EQ(table.count(), 4);
  EXPECT_NE(table.find(u"Menu.Open"), nullptr);
  EXPECT_EQ(table.find(u"menu.open"), nullptr);
  EXPECT_EQ(table.find(u"MENU.OPEN"), nullptr);
  EXPECT_EQ(table.find(u"Menu.Ope"), nullptr);
  EXPECT_EQ(table.find(u"Menu.Open."), nullptr);

  // The absent id hashes like the empty one but matches nothing.
  const StringEntry* empty = table.find(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->recordValue(), 2u);
  EXPECT_EQ(table.find(nullptr), nullptr);

  // A zero unit inside the id ends it.
  const StringEntry* cut = table.find(u"ab");
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->recordValue(), 4u);
  EXPECT_EQ(table.find(u"abc"), nullptr);
}

// A key is made once and asked of several tables (a language and its
// fallbacks): each answers it as it answers the id itself, whatever its
// size, so no table's chains depend on anything but the id.
TEST(StringTableTest, OneKeyServesEveryTable) {
  StringTable small, large;
  load(small, concat({u32le(2), record(1, u"id.7", u"seven"),
                      record(2, u"only.small", u"x")}));
  load(large, numberedPayload(3000));
  ASSERT_NE(small.bucketCount(), large.bucketCount());
  const char16_t* ids[] = {u"id.7",    u"id.2999", u"only.small",
                           u"id.3001", u"",        nullptr};
  for (const char16_t* id : ids) {
    const StringTable::Key key = StringTable::keyOf(id);
    for (const StringTable* table : {&small, &large}) {
      EXPECT_EQ(table->find(key), table->find(id))
          << (id ? std::string(id, id + std::char_traits<char16_t>::length(id))
                 : "null");
    }
  }
  EXPECT_EQ(small.find(StringTable::keyOf(u"id.7"))->recordValue(), 1u);
  EXPECT_EQ(large.find(StringTable::keyOf(u"id.7"))->recordValue(), 7u);
  EXPECT_EQ(large.find(StringTable::keyOf(u"only.small")), nullptr);
}

TEST(StringTableTest, AbsentAndEmptyStringsStayApart) {
  StringTable table;
  load(table,
       concat({u32le(2), record(1, u"absent", std::nullopt, std::nullopt),
               record(2, u"empty", u"", u"", u"")}));
  const StringEntry* a = table.find(u"absent");
  const StringEntry* e = table.find(u"empty");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(a->localString(), nullptr);
  EXPECT_EQ(a->defaultString(), nullptr);
  ASSERT_NE(e->localString(), nullptr);
  EXPECT_EQ(e->localString()[0], 0);
  ASSERT_NE(e->extraString(), nullptr);
  EXPECT_EQ(e->extraString()[0], 0);
}

TEST(StringTableTest, LoadReplacesContents) {
  StringTable table;
  load(table, numberedPayload(5));
  load(table, concat({u32le(1), record(9, u"other", u"o")}));
  EXPECT_EQ(table.count(), 1);
  EXPECT_EQ(table.find(idOf(1).c_str()), nullptr);
  EXPECT_NE(table.find(u"other"), nullptr);
}

// A payload of six records cut inside record 5.
TEST(StringTableTest, PayloadCutInsideRecordFiveKeepsFirstFour) {
  std::vector<Bytes> head = {u32le(6)};
  for (int i = 1; i <= 4; ++i) {
    head.push_back(record(static_cast<std::uint32_t>(i), idOf(i), u"text"));
  }
  struct Case {
    const char* name;
    Bytes tail;
  };
  const Case cases[] = {
      {"inside the value", {5, 0}},
      {"after the value", u32le(5)},
      {"inside the id units", concat({u32le(5), rawCountedString(5, u"id")})},
      {"inside the local string", concat({u32le(5), countedString(u"id.5"),
                                          rawCountedString(10, u"abc")})},
      {"before the extra string",
       concat({u32le(5), countedString(u"id.5"), countedString(u"l"),
               countedString(u"d")})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringTable table;
    load(table, numberedPayload(2));
    // Six records of 20 bytes still fit in what is left, so the count
    // passes its check and the cut is met inside record 5.
    std::vector<Bytes> parts = head;
    parts.push_back(c.tail);
    EXPECT_THROW(load(table, concat(parts)), std::exception);
    EXPECT_EQ(table.count(), 4);
    for (int i = 1; i <= 4; ++i) {
      EXPECT_NE(table.find(idOf(i).c_str()), nullptr) << i;
    }
    EXPECT_EQ(table.find(u"id.5"), nullptr);
    // The table stays usable.
    load(table, numberedPayload(3));
    EXPECT_EQ(table.count(), 3);
  }
}

TEST(StringTableTest, RecordCountBeyondPayloadFailsBeforeReading) {
  struct Case {
    const char* name;
    std::uint32_t count;
    int absentRecords;  // 20 bytes each
    bool fails;
  };
  const Case cases[] = {
      {"exactly fits", 3, 3, false},
      {"one too many", 4, 3, true},
      {"huge count", 0xFFFFFFFFu, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Bytes> parts = {u32le(c.count)};
    for (int i = 0; i < c.absentRecords; ++i) {
      parts.push_back(record(static_cast<std::uint32_t>(i), std::nullopt,
                             std::nullopt, std::nullopt));
    }
    StringTable table;
    load(table, numberedPayload(2));
    if (c.fails) {
      EXPECT_THROW(load(table, concat(parts)), std::exception);
      EXPECT_EQ(table.count(), 0);  // nothing was read after the clear
    } else {
      load(table, concat(parts));
      EXPECT_EQ(table.count(), c.absentRecords);
    }
  }
}

TEST(StringTableTest, HugeStringCountFailsBeforeAllocating) {
  // A count of 2^31 - 1 units would need 4 GiB; the payload holds 8 bytes.
  StringTable table;
  const Bytes bytes =
      concat({u32le(1), u32le(1), rawCountedString(0x7FFFFFFFu, u"abcd"),
              absentString(), absentString(), absentString()});
  EXPECT_THROW(load(table, bytes), std::exception);
  EXPECT_EQ(table.count(), 0);
  EXPECT_LT(table.memoryUsage(), 64u * 1024);
}

TEST(StringTableTest, HeapStaysUnderTwicePayloadSize) {
  std::vector<test::StringRecord> records;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    records.push_back(
        {static_cast<std::uint32_t>(i),
         u"section" + idOf(i / 50) + u".item" + idOf(i) + u".label",
         u"Ein übersetzter Text der Oberfläche", u"An interface text",
         std::nullopt});
  }
  const Bytes payload = test::stringTable(records);
  StringTable table;
  load(table, payload);
  ASSERT_EQ(table.count(), n);
  EXPECT_LT(table.memoryUsage(), 2 * payload.size());
}

// A record whose id is absent can never be found, so no lookup walks over
// it: with thousands of them in the payload a lookup still looks at the
// few entries of its own chain. They still count for growth.
TEST(StringTableTest, AbsentIdsStandInNoChain) {
  const int absent = 5000;
  std::vector<Bytes> parts = {u32le(static_cast<std::uint32_t>(absent + 2))};
  parts.push_back(record(1, u"first", u"eins"));
  for (int i = 0; i < absent; ++i) {
    parts.push_back(record(static_cast<std::uint32_t>(i + 10), std::nullopt,
                           u"orphan", std::nullopt));
  }
  parts.push_back(record(2, u"last", u"zwei"));
  StringTable table;
  load(table, concat(parts));
  EXPECT_EQ(table.count(), absent + 2);
  // 5002 entries: growths past 800, 1600 and 3200 entries.
  EXPECT_EQ(table.bucketCount(), 8000);
  struct Case {
    const char16_t* id;
    std::uint32_t value;  // 0: not found
  };
  const Case cases[] = {{u"first", 1}, {u"last", 2}, {u"missing", 0}, {u"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(
        std::string(c.id, c.id + std::char_traits<char16_t>::length(c.id)));
    const StringEntry* e = table.find(c.id);
    if (c.value == 0) {
      EXPECT_EQ(e, nullptr);
    } else {
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->recordValue(), c.value);
    }
    // Only the two present ids can stand in any chain.
    EXPECT_LE(table.probeCount(c.id), 2u);
  }
}

TEST(StringTableTest, LocalLengthCountsInnerZeroes) {
  struct Case {
    const char* name;
    Bytes local;
    std::uint32_t length;
  };
  const Case cases[] = {
      {"absent", absentString(), 0},
      {"empty", countedString(u""), 0},
      {"plain", countedString(u"Datei"), 5},
      {"inner zero", countedString(std::u16string(u"a\0b", 3)), 3},
      {"stored terminator not zero", rawCountedString(3, u"xyz"), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringTable table;
    load(table, concat({u32le(1), u32le(4), countedString(u"id"), c.local,
                        absentString(), absentString()}));
    const StringEntry* e = table.find(u"id");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->localLength(), c.length);
    EXPECT_EQ(e->recordValue(), 4u);
    if (c.length > 0) {
      EXPECT_EQ(e->localString()[c.length], 0);
    }
  }
}

// A payload stream that claims more bytes than its source holds (a chunk
// length that lies): the complete records before the real end stay, the
// cut one fails, and the block follows the real size.
TEST(StringTableTest, StreamShorterThanItsSizeKeepsCompleteRecords) {
  std::vector<test::StringRecord> records;
  for (int i = 0; i < 4000; ++i) {
    records.push_back({static_cast<std::uint32_t>(i), idOf(i),
                       u"local text " + idOf(i), u"", std::nullopt});
  }
  const Bytes whole = test::stringTable(records);
  struct Case {
    const char* name;
    std::size_t keep;  // bytes of the payload the source holds
  };
  const Case cases[] = {{"cut early", 1000},
                        {"cut in the middle", whole.size() / 2},
                        {"last byte missing", whole.size() - 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes cut(whole.begin(),
                    whole.begin() + static_cast<std::ptrdiff_t>(c.keep));
    // A window over the cut bytes that claims the whole payload.
    auto source = MemoryStream::create(cut);
    LyingStream stream(*source, static_cast<std::int64_t>(whole.size()));
    StringTable table;
    EXPECT_THROW(table.loadData(stream), std::exception);
    EXPECT_GT(table.count(), 0);
    EXPECT_LT(table.count(), 4000);
    for (int i = 0; i < table.count(); ++i) {
      ASSERT_NE(table.find(idOf(i).c_str()), nullptr) << i;
    }
    EXPECT_EQ(table.find(idOf(table.count()).c_str()), nullptr);
    EXPECT_LT(table.memoryUsage(), 2 * c.keep + 64 * 1024);
  }
}

// A payload of several read pieces, its records of many lengths, so that
// the pieces end inside counts, ids and local strings alike: every record
// loads whole, and a stream that ends early anywhere, also just around
// where a piece ends, keeps exactly the records complete before its end.
TEST(StringTableTest, RecordsAcrossReadPiecesLoadWhole) {
  constexpr int kRecords = 5000;
  std::vector<Bytes> parts = {u32le(kRecords)};
  std::vector<std::size_t> ends;  // payload bytes up to each record's end
  std::size_t size = 4;
  std::vector<std::u16string> locals;
  for (int i = 0; i < kRecords; ++i) {
    std::u16string local(static_cast<std::size_t>(1 + i * 37 % 500),
                         static_cast<char16_t>(u'a' + i % 26));
    local[0] = static_cast<char16_t>(0x4E00 + i);
    parts.push_back(record(static_cast<std::uint32_t>(i), idOf(i), local));
    size += parts.back().size();
    ends.push_back(size);
    locals.push_back(std::move(local));
  }
  const Bytes whole = concat(parts);
  // The load reads pieces of 1 MiB.
  constexpr std::size_t kPiece = 1024 * 1024;
  ASSERT_GT(whole.size(), 2 * kPiece + kPiece / 2);

  StringTable table;
  load(table, whole);
  ASSERT_EQ(table.count(), kRecords);
  for (int i = 0; i < kRecords; ++i) {
    const StringEntry* e = table.find(idOf(i).c_str());
    ASSERT_NE(e, nullptr) << i;
    EXPECT_EQ(std::u16string(e->localString()), locals[i]) << i;
  }

  for (std::size_t keep : {kPiece - 1, kPiece, kPiece + 1, kPiece + kPiece / 2,
                           2 * kPiece - 3, 2 * kPiece + 2, whole.size() - 1}) {
    SCOPED_TRACE(keep);
    ASSERT_LT(keep, whole.size());
    const Bytes cut(whole.begin(),
                    whole.begin() + static_cast<std::ptrdiff_t>(keep));
    auto source = MemoryStream::create(cut);
    LyingStream stream(*source, static_cast<std::int64_t>(whole.size()));
    StringTable kept;
    EXPECT_THROW(kept.loadData(stream), std::exception);
    const auto complete = static_cast<int>(
        std::upper_bound(ends.begin(), ends.end(), keep) - ends.begin());
    EXPECT_EQ(kept.count(), complete);
    for (int i = 0; i < complete; ++i) {
      const StringEntry* e = kept.find(idOf(i).c_str());
      ASSERT_NE(e, nullptr) << i;
      EXPECT_EQ(std::u16string(e->localString()), locals[i]) << i;
    }
    EXPECT_EQ(kept.find(idOf(complete).c_str()), nullptr);
  }
}

// A large payload's new block is backed by the system before the reads
// fill it; the request is a hint, so a refusal of either of its calls (the
// look at the block, the request) changes nothing, and a small payload
// makes none.
TEST(StringTableTest, ALargeBlockIsBackedAtOnceAndARefusalChangesNothing) {
  using sys::faults::Call;
  const Bytes small = numberedPayload(100);
  const Bytes large = numberedPayload(5000);
  ASSERT_LT(small.size(), 64u * 1024);
  ASSERT_GT(large.size(), 64u * 1024);
  sys::faults::FaultInjector injector;
  StringTable table;
  load(table, small);
  EXPECT_EQ(injector.count(Call::memory), 0u);
  load(table, large);
#ifdef _WIN32
  EXPECT_EQ(injector.count(Call::memory), 0u);  // Windows has no such request
#else
  EXPECT_GE(injector.count(Call::memory), 1u);
#endif
  for (std::uint64_t k : {1, 2}) {
    SCOPED_TRACE(k);
    injector.arm(Call::memory, k, sys::faults::Fault::ioError);
    StringTable refused;
    load(refused, large);
    ASSERT_EQ(refused.count(), 5000);
    for (int i = 1; i <= 5000; i += 7) {
      const StringEntry* e = refused.find(idOf(i).c_str());
      ASSERT_NE(e, nullptr) << i;
      EXPECT_EQ(std::u16string(e->localString()), u"local " + idOf(i)) << i;
      EXPECT_EQ(e->recordValue(), static_cast<std::uint32_t>(i));
    }
  }
}

}  // namespace
}  // namespace kiv

namespace kiv {
namespace {

std::u16string numbered(const std::u16string& prefix, int i) {
  std::u16string id = prefix;
  for (char c : std::to_string(i)) id.push_back(static_cast<char16_t>(c));
  return id;
}

// A payload large enough for a mapped block: n records "<prefix>N" with
// value N and local "<prefix>N local".
Bytes largePayload(const std::u16string& prefix, int n) {
  std::vector<test::StringRecord> records;
  for (int i = 1; i <= n; ++i) {
    const std::u16string id = numbered(prefix, i);
    records.push_back(
        {static_cast<std::uint32_t>(i), id, id + u" local", u"", std::nullopt});
  }
  return test::stringTable(records);
}

void expectHolds(const StringTable& table, const std::u16string& prefix, int n,
                 const std::u16string& gone) {
  ASSERT_EQ(table.count(), n);
  for (int i = 1; i <= n; i += 13) {
    const StringEntry* e = table.find(numbered(prefix, i).c_str());
    ASSERT_NE(e, nullptr) << i;
    EXPECT_EQ(std::u16string(e->localString()),
              numbered(prefix, i) + u" local");
    EXPECT_EQ(e->recordValue(), static_cast<std::uint32_t>(i));
    EXPECT_EQ(table.find(numbered(gone, i).c_str()), nullptr) << i;
  }
  int visited = 0;
  table.forEachEntry([&](const StringEntry*) { ++visited; });
  EXPECT_EQ(visited, n);
}

// A table loaded into the memory of another (a reload), smaller or larger,
// or into its own block again, answers its own records only: nothing of
// the bytes that the block held before shows through.
TEST(StringTableReloadTest, TheMemoryOfAnotherTableHoldsOnlyTheNewRecords) {
  const Bytes many = largePayload(u"first.", 14000);
  const Bytes fewer = largePayload(u"second.", 12000);
  ASSERT_GT(fewer.size(), PayloadBlock::kMappedSize);
  StringTable old;
  load(old, many);
  expectHolds(old, u"first.", 14000, u"second.");
  StringTable::Memory memory = old.takeMemory();
  EXPECT_EQ(old.count(), 0);
  EXPECT_EQ(old.find(u"first.1"), nullptr);

  StringTable table;
  auto stream = MemoryStream::create(fewer);
  table.loadData(*stream, std::move(memory));
  expectHolds(table, u"second.", 12000, u"first.");
  // Its own block again, for a larger payload, then a smaller one.
  load(table, many);
  expectHolds(table, u"first.", 14000, u"second.");
  load(table, fewer);
  expectHolds(table, u"second.", 12000, u"first.");
}

// Each request about a large block's memory refused in turn (the mapping,
// then each hint on its pages): the table answers as after any load.
TEST(StringTableReloadTest, ARefusedRequestAboutALargeBlockChangesNoAnswer) {
  const Bytes many = largePayload(u"first.", 14000);
  ASSERT_GT(many.size(), PayloadBlock::kMappedSize);
  sys::faults::FaultInjector injector;
  StringTable clean;
  load(clean, many);
  const std::uint64_t requests = injector.count(sys::faults::Call::memory);
#ifdef _WIN32
  EXPECT_EQ(requests, 0u);  // Windows is asked nothing about memory
#else
  EXPECT_GE(requests, 1u);
#endif
  for (std::uint64_t k = 1; k <= requests; ++k) {
    SCOPED_TRACE(k);
    injector.arm(sys::faults::Call::memory, k, sys::faults::Fault::ioError);
    StringTable table;
    load(table, many);
    EXPECT_TRUE(injector.fired());
    expectHolds(table, u"first.", 14000, u"second.");
  }
}

// A reload cut short keeps the complete records it read, and none of the
// ones the block held before.
TEST(StringTableReloadTest, AReloadCutShortShowsNothingOfTheBlockBefore) {
  const Bytes many = largePayload(u"first.", 14000);
  const Bytes next = largePayload(u"second.", 13000);
  for (const std::size_t keep : {next.size() / 3, next.size() - 5}) {
    SCOPED_TRACE(keep);
    StringTable old;
    load(old, many);
    const Bytes cut(next.begin(),
                    next.begin() + static_cast<std::ptrdiff_t>(keep));
    auto source = MemoryStream::create(cut);
    LyingStream stream(*source, static_cast<std::int64_t>(next.size()));
    StringTable table;
    EXPECT_THROW(table.loadData(stream, old.takeMemory()), std::exception);
    const int kept = table.count();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 13000);
    for (int i = 1; i <= 14000; i += 7) {
      EXPECT_EQ(table.find(numbered(u"first.", i).c_str()), nullptr) << i;
      const StringEntry* e = table.find(numbered(u"second.", i).c_str());
      EXPECT_EQ(e != nullptr, i <= kept) << i;
    }
  }
}

}  // namespace
}  // namespace kiv
