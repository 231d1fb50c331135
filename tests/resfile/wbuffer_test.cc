// SPDX-License-Identifier: MIT
#include "resfile/wbuffer.h"

#include <gtest/gtest.h>

#include <string>

#include "stream/memory_stream.h"
#include "support/fixture_builder.h"

namespace kiv {
namespace {

using test::Bytes;
using test::concat;
using test::countedString;
using test::rawCountedString;
using test::u32le;

// Builds the string from the pointer alone, so it stops at the first zero unit and must not be
// given an absent buffer, whose text() is null.
std::u16string textOf(const WBuffer& b) { return std::u16string(b.text()); }

TEST(WBufferTest, AbsentDiffersFromEmpty) {
  WBuffer absent;
  EXPECT_TRUE(absent.isAbsent());
  EXPECT_EQ(absent.text(), nullptr);
  EXPECT_EQ(absent.length(), 0u);

  WBuffer empty(u"");
  EXPECT_FALSE(empty.isAbsent());
  ASSERT_NE(empty.text(), nullptr);
  EXPECT_EQ(empty.text()[0], 0);
  EXPECT_NE(absent, empty);

  WBuffer fromNull(nullptr);
  EXPECT_TRUE(fromNull.isAbsent());
  EXPECT_EQ(absent, fromNull);
}

TEST(WBufferTest, AssignStopsAtFirstZeroUnit) {
  const char16_t text[] = {u'a', u'b', 0, u'c', 0};
  WBuffer b(text);
  EXPECT_EQ(b.length(), 2u);
  EXPECT_EQ(textOf(b), u"ab");
  b.assign(nullptr);
  EXPECT_TRUE(b.isAbsent());
}

TEST(WBufferTest, CopyIsIndependent) {
  WBuffer original(u"hello");
  WBuffer copy(original);
  EXPECT_NE(copy.text(), original.text());
  original.assign(u"changed");
  EXPECT_EQ(textOf(copy), u"hello");

  WBuffer assigned;
  assigned = copy;
  // Emptying the source after the assignment shows that the target owns its own units; it also
  // leaves `copy` absent for the copy construction below.
  copy.reset();
  EXPECT_EQ(textOf(assigned), u"hello");

  WBuffer absentCopy(copy);
  EXPECT_TRUE(absentCopy.isAbsent());

  const WBuffer& same = assigned;
  assigned = same;  // self-assignment keeps the value
  EXPECT_EQ(textOf(assigned), u"hello");
}

TEST(WBufferTest, AssignUnitsKeepsInnerZeros) {
  const char16_t units[] = {u'x', 0, u'y'};
  WBuffer b;
  b.assignUnits(units, 3);
  EXPECT_EQ(b.length(), 3u);
  // The string ends at the inner zero although three units are stored, so length() has to be
  // checked separately.
  EXPECT_EQ(textOf(b), u"x");
  WBuffer other;
  other.assignUnits(units, 1);
  EXPECT_NE(b, other);  // equality looks at every stored unit
}

// One counted read and its expected result. The end position is 4 bytes of count plus 2 per
// counted unit, so a count of 3 ends at 4 + 6 = 10. `units` is ignored when `absent` is set.
struct ReadCase {
  const char* name;
  Bytes bytes;
  bool absent;
  std::u16string units;  // every stored unit (length() of them)
  std::int64_t endPosition;
};

TEST(WBufferTest, ReadCounted) {
  const ReadCase cases[] = {
      {"count 0 is absent", test::absentString(), true, u"", 4},
      {"count 1 is empty", rawCountedString(1, u"z"), false, u"", 6},
      {"terminator never trusted", rawCountedString(3, u"dex"), false, u"de",
       10},
      {"inner zero kept in the units",
       rawCountedString(4, std::u16string(u"a\0b!", 4)), false,
       std::u16string(u"a\0b", 3), 12},
      {"non-BMP text", countedString(u"\U0001F600"), false, u"\U0001F600", 10},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto stream = MemoryStream::create(c.bytes);
    // Starts with a value so that a count of 0 must clear it, not merely leave the buffer
    // untouched.
    WBuffer b(u"old");
    b.readCounted(*stream);
    EXPECT_EQ(b.isAbsent(), c.absent);
    EXPECT_EQ(stream->tell(), c.endPosition);
    if (!c.absent) {
      ASSERT_EQ(b.length(), c.units.size());
      EXPECT_EQ(std::u16string(b.text(), b.length()), c.units);
      // The last counted unit is replaced by zero whatever the stream held: "dex" with count 3
      // gives "de" and a zero where the x was.
      EXPECT_EQ(b.text()[b.length()], 0);
    }
  }
}

TEST(WBufferTest, FailedReadKeepsOldValue) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // Each input fails at a different point. The two largest counts also probe the size arithmetic:
  // 2^31 units of 2 bytes are 2^32 bytes, which wraps to 0 in 32 bits.
  const Case cases[] = {
      {"no count", {1, 0}},
      {"units cut short", rawCountedString(4, u"ab")},
      {"count beyond the stream", u32le(1000)},
      {"count of 2^31", rawCountedString(0x80000000u, u"a")},
      {"count of 2^32-1", u32le(0xFFFFFFFFu)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stream = MemoryStream::create(c.bytes);
    WBuffer b(u"old");
    EXPECT_THROW(b.readCounted(*stream), std::exception);
    EXPECT_EQ(textOf(b), u"old");
  }
}

}  // namespace
}  // namespace kiv
