// SPDX-License-Identifier: MIT
// Language files that lie about their counts and lengths: each is rejected
// (or read as far as it is sound) without reading past the window that
// holds a value and without allocating for what the file does not hold.
#include <gtest/gtest.h>

#include <string>

#include "lang_fixtures.h"
#include "resfile/counted_string.h"
#include "resfile/lang_file_reader.h"
#include "resfile/resource_file.h"
#include "stream/root_container.h"
#include "support/temp_dir.h"

namespace kiv {
namespace {

using namespace test;

class HostileFileTest : public ::testing::Test {
 protected:
  std::u16string write(const Bytes& bytes) {
    return widePath(dir_.writeFile("hostile.kivLang", bytes));
  }
  TempDir dir_;
};

// Records "a" and "b" (28 bytes each), then a third whose local string is
// `bad` (24 bytes when it is absent).
Bytes dataWithBadThird(const Bytes& bad, std::uint32_t recordCount = 3) {
  return concat({u32le(recordCount),
                 concat({u32le(1), countedString(u"a"), countedString(u"A"),
                         absentString(), absentString()}),
                 concat({u32le(2), countedString(u"b"), countedString(u"B"),
                         absentString(), absentString()}),
                 concat({u32le(3), countedString(u"c"), bad, absentString(),
                         absentString()})});
}

TEST_F(HostileFileTest, LyingCountsInsideDataPayload) {
  struct Case {
    const char* name;
    Chunk data;
    int recordsKept;
  };
  // Enough bytes after the payload for every lie to stay inside the file.
  const Chunk padding = chunk("xxxx", filler(4096, 0x41));
  const Case cases[] = {
      {"string runs past its payload into the next chunk",
       chunk("data", dataWithBadThird(rawCountedString(100, u"xy"))), 2},
      {"count of 2^31",
       chunk("data", dataWithBadThird(rawCountedString(0x80000000u, u""))), 2},
      {"count of 2^32-1",
       chunk("data", dataWithBadThird(rawCountedString(0xFFFFFFFFu, u""))), 2},
      {"count ends exactly one unit past the payload",
       chunk("data",
             dataWithBadThird(concat({u32le(3), u16le('x'), u16le('y')}))),
       2},
      {"record count beyond the payload",
       chunk("data", dataWithBadThird(absentString(), 5)), 0},
      {"record count 2^32-1",
       chunk("data", dataWithBadThird(absentString(), 0xFFFFFFFFu)), 0},
      {"payload ends inside a count",
       chunk("data",
             [] {
               Bytes b = dataWithBadThird(absentString());
               b.resize(b.size() - 6);  // the default string's count is cut
               return b;
             }()),
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = write(
        containerFile({langChunk(u"en"), stmp({c.data, padding}), padding}));
    ResourceFile file;
    EXPECT_THROW(file.load(path.c_str()), std::exception);
    EXPECT_EQ(file.getStringTable().count(), c.recordsKept);
    EXPECT_EQ(file.getStringTable().find(u"c"), nullptr);
    EXPECT_THROW(readLangFileContent(path.c_str()), std::exception);
  }
}

TEST_F(HostileFileTest, LengthsLargerThanTheFile) {
  // The chunk lengths claim far more than the file holds; each string
  // count fits the claimed window but not the file.
  const Bytes bigString =
      dataWithBadThird(rawCountedString(0x3FFFFFFFu, u"abc"));
  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {
      {"data and STMP claim 2^40 bytes",
       containerFile(
           {langChunk(u"en"),
            stmp({chunk("data", bigString).withLength(std::int64_t{1} << 40)})
                .withLength(std::int64_t{1} << 41)},
           "URESFILE", std::int64_t{1} << 42)},
      {"string of 100 MB inside a data chunk that claims 1 GB",
       containerFile({stmp(
           {chunk("data", dataWithBadThird(rawCountedString(50000000, u"x")))
                .withLength(std::int64_t{1} << 30)})})},
      {"content length claims more chunks",
       containerFileFromContent(
           encode({langChunk(u"en"), stmp({dataWithIds(u"x", {u"a"})})}),
           "URESFILE", std::int64_t{1} << 50)},
      {"length that wraps the next header position",
       containerFile(
           {langChunk(u"en"), stmp({}).withLength(INT64_MAX - 4), stmp({})})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = write(c.file);
    const int before = openDescriptorCount();
    ResourceFile file;
    EXPECT_THROW(file.load(path.c_str()), std::exception);
    EXPECT_THROW(readLangFileContent(path.c_str()), std::exception);
    if (before >= 0) {
      EXPECT_EQ(openDescriptorCount(), before);
    }
  }
}

// A count is accepted only when its units lie inside the payload and, for
// a large one, inside the file: the payload's length may lie too, and the
// units' block is allocated right after the count is accepted.
TEST_F(HostileFileTest, CountsAreCheckedBeforeAnythingIsAllocated) {
  struct Case {
    const char* name;
    std::uint32_t count;
    std::int64_t claimedLength;  // the "data" chunk's length
    bool accepted;
  };
  const std::size_t units = 20000;  // 40,000 bytes in the file
  const Case cases[] = {
      {"fits payload and file", static_cast<std::uint32_t>(units), -1, true},
      {"one unit past the payload", static_cast<std::uint32_t>(units + 1), -1,
       false},
      // Small blocks are not probed: the read that follows fails instead.
      {"small count past the file, inside the claimed payload",
       static_cast<std::uint32_t>(units + 100), 1 << 20, true},
      {"large count past the file, inside the claimed payload",
       static_cast<std::uint32_t>(units + 40000), 1 << 20, false},
      {"1 GiB of units in a payload claiming 4 GiB", 1u << 29,
       std::int64_t{1} << 32, false},
      {"count 2^31 in a payload claiming 2^40", 1u << 31, std::int64_t{1} << 40,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Chunk data =
        chunk("data", concat({u32le(c.count), filler(2 * units, 0x20)}));
    if (c.claimedLength >= 0) data = data.withLength(c.claimedLength);
    const auto path =
        write(containerFile({data}, "URESFILE", std::int64_t{1} << 41));
    Ref<RootContainer> root = openContainerFile(path.c_str());
    ASSERT_TRUE(root->nextChunk());
    Ref<ChunkStream> payload = root->openChunk();
    if (c.accepted) {
      EXPECT_EQ(readCountedLength(*payload), c.count);
      EXPECT_EQ(payload->tell(), 4);
    } else {
      EXPECT_THROW(readCountedLength(*payload), std::exception);
    }
  }
}

TEST_F(HostileFileTest, NegativeLengthsEndTheWalk) {
  struct Case {
    const char* name;
    Bytes file;
    bool loads;
  };
  const Case cases[] = {
      // -12 would put the next header on the same chunk forever.
      {"STMP of length -12",
       containerFile({langChunk(u"en"),
                      stmp({dataWithIds(u"x", {u"a"})}).withLength(-12)}),
       false},
      {"data of length -1 inside STMP",
       containerFile({stmp({dataWithIds(u"x", {u"a"}).withLength(-1)})}),
       false},
      {"lang of length INT64_MIN",
       containerFile({langChunk(u"en").withLength(INT64_MIN)}), false},
      // A negative content length leaves no room for any chunk.
      {"negative content length",
       containerFile({langChunk(u"en"), stmp({dataWithIds(u"x", {u"a"})})},
                     "URESFILE", -16),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = write(c.file);
    ResourceFile file;
    if (c.loads) {
      file.load(path.c_str());
      EXPECT_TRUE(file.getLangTag().isEmpty());
      EXPECT_EQ(file.getStringTable().count(), 0);
    } else {
      EXPECT_THROW(file.load(path.c_str()), std::exception);
    }
  }
}

TEST_F(HostileFileTest, MemoryFollowsTheFileSize) {
  // Thousands of records whose strings are all absent: the smallest records
  // a file can hold. The table's heap stays a small multiple of the file.
  std::vector<test::StringRecord> records(5000);
  for (std::uint32_t i = 0; i < records.size(); ++i) records[i].value = i;
  const Bytes bytes = containerFile({stmp({dataChunk(records)})});
  const auto path = write(bytes);
  ResourceFile file;
  file.load(path.c_str());
  EXPECT_EQ(file.getStringTable().count(), 5000);
  EXPECT_LT(file.getStringTable().memoryUsage(), 4 * bytes.size());
}

}  // namespace
}  // namespace kiv
