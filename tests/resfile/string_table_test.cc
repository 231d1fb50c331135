#include "resfile/string_table.h"

#include <gtest/gtest.h>

#include <string>

#include "payload_builder.h"
#include "stream/memory_stream.h"

namespace kiv {
namespace {

using test::PayloadBuilder;

std::u16string idOf(int i) {
  std::u16string s = u"id.";
  for (char c : std::to_string(i)) s.push_back(static_cast<char16_t>(c));
  return s;
}

// A payload of n records "id.1" ... "id.n" with value i; record `dupOf`
// (1-based, 0 for none) takes the id of record `dupAs` instead.
std::vector<std::uint8_t> numberedPayload(int n, int dupAs = 0, int dupOf = 0) {
  PayloadBuilder p;
  p.u32(static_cast<std::uint32_t>(n));
  for (int i = 1; i <= n; ++i) {
    const std::u16string id = idOf(i == dupOf ? dupAs : i);
    const std::u16string local = u"local " + idOf(i);
    p.record(static_cast<std::uint32_t>(i), id.c_str(), local.c_str());
  }
  return p.get();
}

void load(StringTable& table, const std::vector<std::uint8_t>& bytes) {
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
  load(table, PayloadBuilder().u32(0).get());
  EXPECT_EQ(table.count(), 0);
  EXPECT_EQ(table.find(u"id.1"), nullptr);
}

TEST(StringTableTest, StoresEveryField) {
  StringTable table;
  load(table, PayloadBuilder()
                  .u32(2)
                  .record(0xDEADBEEFu, u"menu.file.open", u"Öffnen", u"Open",
                          u"extra")
                  .record(7, u"second", nullptr, nullptr, nullptr)
                  .u32(12345)  // bytes after the last record are not read
                  .get());
  ASSERT_EQ(table.count(), 2);
  const StringEntry* e = table.find(u"menu.file.open");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->hash(), 0xF924DD6Fu);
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

TEST(StringTableTest, FindIsExactAndCaseSensitive) {
  StringTable table;
  const char16_t idWithZero[] = {u'a', u'b', 0, u'c', u'!'};
  load(table, PayloadBuilder()
                  .u32(4)
                  .record(1, u"Menu.Open", u"x")
                  .record(2, u"", u"empty id")
                  .record(3, nullptr, u"absent id")
                  .u32(4)
                  .countedUnits(std::u16string(idWithZero, 5))
                  .counted(u"l")
                  .counted(u"d")
                  .counted(nullptr)
                  .get());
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
  EXPECT_EQ(cut->hash(), hashString(u"ab"));
}

TEST(StringTableTest, AbsentAndEmptyStringsStayApart) {
  StringTable table;
  load(table, PayloadBuilder()
                  .u32(2)
                  .record(1, u"absent", nullptr, nullptr, nullptr)
                  .record(2, u"empty", u"", u"", u"")
                  .get());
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
  load(table, PayloadBuilder().u32(1).record(9, u"other", u"o").get());
  EXPECT_EQ(table.count(), 1);
  EXPECT_EQ(table.find(idOf(1).c_str()), nullptr);
  EXPECT_NE(table.find(u"other"), nullptr);
}

// Where a payload of six records is cut inside record 5.
TEST(StringTableTest, PayloadCutInsideRecordFiveKeepsFirstFour) {
  PayloadBuilder head;
  head.u32(6);
  for (int i = 1; i <= 4; ++i) {
    head.record(static_cast<std::uint32_t>(i), idOf(i).c_str(), u"text");
  }
  struct Case {
    const char* name;
    std::vector<std::uint8_t> tail;
  };
  const Case cases[] = {
      {"inside the value", {5, 0}},
      {"after the value", PayloadBuilder().u32(5).get()},
      {"inside the id units", PayloadBuilder().u32(5).u32(5).units(u"id").get()},
      {"inside the local string",
       PayloadBuilder().u32(5).counted(u"id.5").u32(10).units(u"abc").get()},
      {"before the extra string",
       PayloadBuilder().u32(5).counted(u"id.5").counted(u"l").counted(u"d").get()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringTable table;
    load(table, numberedPayload(2));
    // Six records of 20 bytes still fit in what is left, so the count
    // passes its check and the cut is met inside record 5.
    auto bytes = PayloadBuilder().bytes(head.get()).bytes(c.tail).get();
    EXPECT_THROW(load(table, bytes), std::exception);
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
    PayloadBuilder p;
    p.u32(c.count);
    for (int i = 0; i < c.absentRecords; ++i) {
      p.record(static_cast<std::uint32_t>(i), nullptr, nullptr, nullptr, nullptr);
    }
    StringTable table;
    load(table, numberedPayload(2));
    if (c.fails) {
      EXPECT_THROW(load(table, p.get()), std::exception);
      EXPECT_EQ(table.count(), 0);  // nothing was read after the clear
    } else {
      load(table, p.get());
      EXPECT_EQ(table.count(), c.absentRecords);
    }
  }
}

TEST(StringTableTest, HugeStringCountFailsBeforeAllocating) {
  // A count of 2^31 - 1 units would need 4 GiB; the payload holds 8 bytes.
  StringTable table;
  auto bytes = PayloadBuilder().u32(1).u32(1).u32(0x7FFFFFFFu).units(u"abcd")
                   .u32(0).u32(0).u32(0).get();
  EXPECT_THROW(load(table, bytes), std::exception);
  EXPECT_EQ(table.count(), 0);
  EXPECT_LT(table.memoryUsage(), 64u * 1024);
}

TEST(StringTableTest, HeapStaysUnderTwicePayloadSize) {
  PayloadBuilder p;
  const int n = 20000;
  p.u32(n);
  for (int i = 0; i < n; ++i) {
    const std::u16string id = u"section" + idOf(i / 50) + u".item" + idOf(i) + u".label";
    p.record(static_cast<std::uint32_t>(i), id.c_str(),
             u"Ein übersetzter Text der Oberfläche", u"An interface text");
  }
  StringTable table;
  load(table, p.get());
  ASSERT_EQ(table.count(), n);
  EXPECT_LT(table.memoryUsage(), 2 * p.size());
  table.clear();
  EXPECT_LT(table.memoryUsage(), 2 * p.size());
}

}  // namespace
}  // namespace kiv
