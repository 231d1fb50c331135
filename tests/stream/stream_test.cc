// SPDX-License-Identifier: MIT
// StreamBase block moves, the default extend, and the stream contract, run
// over every concrete stream kind.
#include <gtest/gtest.h>

#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/platform.h"
#include "stream/file_stream.h"
#include "stream/memory_stream.h"
#include "stream/ref.h"
#include "stream/span_stream.h"
#include "stream/stream_base.h"
#include "support/fixture_builder.h"
#include "support/temp_dir.h"

namespace kiv {
namespace {

using test::Bytes;

// A stream with no native way to set its end: it relies on the default
// extend(), and refuses writes that would leave a gap after its end.
class PlainStream : public StreamBase {
 public:
  static Ref<PlainStream> create(Bytes bytes) {
    return Ref<PlainStream>::adopt(new PlainStream(std::move(bytes)));
  }
  std::int64_t tell() override { return position_; }
  std::int64_t size() override {
    return static_cast<std::int64_t>(bytes_.size());
  }
  // Takes any position, even past the end; write() and read() do the checking when they are
  // called.
  void seek(std::int64_t position) override { position_ = position; }
  void write(const void* buffer, std::int32_t count) override {
    // A position equal to the size is allowed and appends; only a gap is refused.
    if (position_ > size()) raiseFailure();
    const auto end = static_cast<std::size_t>(position_ + count);
    // Grows but never shrinks. With 10 bytes, writing 5 at position 8 gives an end of 13 and
    // lengthens to 13; writing 3 at position 2 gives an end of 5 and the length stays 10.
    if (end > bytes_.size()) bytes_.resize(end);
    std::memcpy(bytes_.data() + position_, buffer,
                static_cast<std::size_t>(count));
    position_ += count;
    ++writes_;
    // Lets a test show that extend() works in bounded pieces instead of one large write.
    largestWrite_ = std::max(largestWrite_, count);
  }
  void read(void* buffer, std::int32_t count) override {
    // Checked before the copy, so a refused read neither fills the buffer nor moves the position.
    // With 10 bytes, reading 5 at position 6 would end at 11 and is refused.
    if (position_ + count > size()) raiseFailure();
    std::memcpy(buffer, bytes_.data() + position_,
                static_cast<std::size_t>(count));
    position_ += count;
  }
  // Leaves position_ alone, even when it then lies past the new end.
  void truncate(std::int64_t newSize) override {
    bytes_.resize(static_cast<std::size_t>(newSize));
  }
  std::int32_t largestWrite() const { return largestWrite_; }

 private:
  explicit PlainStream(Bytes bytes) : bytes_(std::move(bytes)) {}
  Bytes bytes_;
  std::int64_t position_ = 0;
  int writes_ = 0;
  std::int32_t largestWrite_ = 0;
};

// A new kind also needs a case in kindName() and make(), and an entry in the suite's list of
// values.
enum class Kind { Memory, Plain, File };

// GoogleTest appends this text to each test's name, so the names must differ between kinds and use
// only characters valid in a test name.
std::string kindName(const testing::TestParamInfo<Kind>& info) {
  switch (info.param) {
    case Kind::Memory:
      return "Memory";
    case Kind::Plain:
      return "Plain";
    case Kind::File:
      return "File";
  }
  return "?";
}

// Every TEST_P below runs once for each Kind and works through StreamBase, so one set of
// expectations holds for all the streams.
class StreamKindTest : public testing::TestWithParam<Kind> {
 protected:
  // A stream of the parameter's kind holding `initial`, positioned at 0.
  Ref<StreamBase> make(const Bytes& initial) {
    Ref<StreamBase> s;
    switch (GetParam()) {
      case Kind::Memory:
        s = MemoryStream::create(initial);
        break;
      case Kind::Plain:
        s = PlainStream::create(initial);
        break;
      case Kind::File: {
        const std::u16string path = test::widePath(dir_.path() / "stream.bin");
        // Creating always starts from an empty file, so a test may call make() repeatedly on the
        // same path. Share mode 0 asks for sole access; the looping tests keep their Ref inside
        // the loop body, so one stream is gone before the next is opened.
        const sys::Handle h = openFileHandle(
            path.c_str(), sys::kGenericRead | sys::kGenericWrite, 0, nullptr,
            sys::kCreateAlways, sys::kFileAttributeNormal, sys::kInvalidHandle);
        // Thrown because GoogleTest's fatal assertions need a function that returns void.
        if (h == sys::kInvalidHandle) throw std::runtime_error("cannot create");
        s = FileStream::create(h);
        if (!initial.empty())
          s->write(initial.data(), static_cast<std::int32_t>(initial.size()));
        // Writing the initial bytes left the position at their end.
        s->seek(0);
        break;
      }
    }
    return s;
  }

  // Reads the whole stream and puts the position back, so a test can call it midway. The size must
  // fit the 32-bit count that read() takes.
  static Bytes contents(Stream& s) {
    const std::int64_t keep = s.tell();
    Bytes out(static_cast<std::size_t>(s.size()));
    s.seek(0);
    if (!out.empty()) s.read(out.data(), static_cast<std::int32_t>(out.size()));
    s.seek(keep);
    return out;
  }

  test::TempDir dir_;
};

TEST_P(StreamKindTest, InsertBytesMovesTheTailIntact) {
  struct Case {
    std::size_t size;
    std::int64_t pos;
    std::int64_t count;
  };
  const Case cases[] = {
      {10, 0, 5},
      {10, 4, 1},
      {10, 10, 5},  // at the end
      {0, 0, 3},
      {65536, 0, 1},
      {65536, 1, 65536},
      {65537, 0, 7},
      {70000, 100, 10},    // tail longer than a block
      {200000, 5, 70000},  // count larger than a block
      {131072, 65536, 65536},
      {140000, 139999, 1},
  };
  // The tail moves up over itself. In {70000, 100, 10} it is 69,900 bytes, more than one block:
  // writing its first block 10 bytes higher would overwrite the start of the next before it was
  // read, so the move has to begin at the end.
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + " pos " +
                 std::to_string(c.pos) + " count " + std::to_string(c.count));
    const Bytes original =
        test::pattern(c.size, static_cast<std::uint32_t>(c.size + c.pos));
    Ref<StreamBase> s = make(original);
    s->seek(c.pos);
    s->insertBytes(c.count);
    EXPECT_EQ(s->size(), static_cast<std::int64_t>(c.size) + c.count);
    const Bytes after = contents(*s);
    ASSERT_EQ(after.size(), c.size + static_cast<std::size_t>(c.count));
    // Only the kept bytes are compared. For {10, 4, 1} these are bytes 0 to 3, and old bytes 4 to
    // 9 now at 5 to 10; the content of the opened gap at 4 is left unchecked.
    EXPECT_TRUE(
        std::equal(original.begin(), original.begin() + c.pos, after.begin()));
    EXPECT_TRUE(std::equal(original.begin() + c.pos, original.end(),
                           after.begin() + c.pos + c.count));
  }
}

TEST_P(StreamKindTest, RemoveBytesClosesTheRange) {
  struct Case {
    std::size_t size;
    std::int64_t pos;
    std::int64_t count;
  };
  const Case cases[] = {
      {10, 0, 5},         {10, 4, 6},  // up to the end
      {10, 9, 1},         {65537, 0, 1},       {70000, 100, 10},
      {200000, 5, 70000}, {200000, 0, 200000}, {131073, 65536, 65537},
  };
  // Here the tail moves down, so the safe order is front first. {200000, 0, 200000} empties the
  // stream, and {131073, 65536, 65537} ends exactly at the end, leaving no tail to move.
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + " pos " +
                 std::to_string(c.pos) + " count " + std::to_string(c.count));
    const Bytes original =
        test::pattern(c.size, static_cast<std::uint32_t>(c.count));
    Ref<StreamBase> s = make(original);
    s->seek(c.pos);
    s->removeBytes(c.count);
    // The expected result is built separately from the original: what lies before pos, then what
    // follows pos + count. For {10, 0, 5} that is bytes 5 to 9.
    Bytes expected(original.begin(), original.begin() + c.pos);
    expected.insert(expected.end(), original.begin() + c.pos + c.count,
                    original.end());
    EXPECT_EQ(s->size(), static_cast<std::int64_t>(expected.size()));
    EXPECT_EQ(contents(*s), expected);
  }
}

TEST_P(StreamKindTest, RemoveBytesBeyondTheEndFailsAndChangesNothing) {
  const Bytes original = test::pattern(20);
  Ref<StreamBase> s = make(original);
  s->seek(15);
  // Five bytes remain from position 15, so six is the smallest count that is too large. The final
  // comparison shows that the refusal comes before any byte is moved.
  EXPECT_THROW(s->removeBytes(6), std::exception);
  EXPECT_THROW(s->removeBytes(-1), std::exception);
  EXPECT_THROW(s->insertBytes(-1), std::exception);
  EXPECT_EQ(contents(*s), original);
}

TEST_P(StreamKindTest, ZeroByteOperationsChangeNothingAndAllocateNoBuffer) {
  const Bytes original = test::pattern(100);
  Ref<StreamBase> s = make(original);
  s->seek(40);
  s->insertBytes(0);
  s->removeBytes(0);
  std::uint8_t byte = 0;
  s->read(&byte, 0);
  EXPECT_EQ(s->tell(), 40);
  // The work buffer is created on first need, and moving nothing must not create it.
  EXPECT_EQ(s->workBufferSize(), 0);
  EXPECT_EQ(contents(*s), original);
  // With the position at 40 there are 60 tail bytes to move, so even one inserted byte needs the
  // buffer, which is allocated at its full size.
  s->insertBytes(1);
  EXPECT_EQ(s->workBufferSize(), StreamBase::kWorkBufferSize);
}

TEST_P(StreamKindTest, ReadsAndSeeksAtTheEnd) {
  Ref<StreamBase> s = make(test::pattern(10));
  std::uint8_t buffer[8];
  s->seek(6);
  EXPECT_THROW(s->read(buffer, 5), std::exception);  // meets the end
  // The kinds need not agree on the position after a failed read, so it is set again.
  s->seek(6);
  s->read(buffer, 4);
  EXPECT_EQ(s->tell(), 10);
  s->read(buffer, 0);  // at the end: nothing to read, nothing fails
  // Past the end: the seek succeeds and a write there lengthens the stream.
  s->seek(30);
  EXPECT_EQ(s->tell(), 30);
  EXPECT_EQ(s->size(), 10);
  const std::uint8_t tail[2] = {0xAB, 0xCD};
  // PlainStream refuses a write that leaves a gap, so this part is for the other kinds. Two bytes
  // written at 30 end at 32; the content of the gap from 10 to 29 is not checked.
  if (GetParam() != Kind::Plain) {
    s->write(tail, 2);
    EXPECT_EQ(s->size(), 32);
    EXPECT_EQ(s->tell(), 32);
    s->seek(30);
    s->read(buffer, 2);
    EXPECT_EQ(buffer[0], 0xAB);
    EXPECT_EQ(buffer[1], 0xCD);
  }
}

TEST_P(StreamKindTest, TruncateAndExtendKeepThePosition) {
  Ref<StreamBase> s = make(test::pattern(1000));
  // 123 lies below the truncated size of 500, so the position stays inside the stream throughout.
  s->seek(123);
  s->truncate(500);
  EXPECT_EQ(s->size(), 500);
  EXPECT_EQ(s->tell(), 123);
  s->extend(200000);  // more than one work buffer for the default extend
  // The shared contract asks only for at least the requested size; the exact size of the default
  // extend() is checked in StreamBaseTest.
  EXPECT_GE(s->size(), 200000);
  EXPECT_EQ(s->tell(), 123);
  const Bytes after = contents(*s);
  const Bytes original = test::pattern(1000);
  EXPECT_TRUE(
      std::equal(original.begin(), original.begin() + 500, after.begin()));
}

INSTANTIATE_TEST_SUITE_P(AllKinds, StreamKindTest,
                         testing::Values(Kind::Memory, Kind::Plain, Kind::File),
                         kindName);

TEST(StreamBaseTest, DefaultExtendFillsWithZerosOneBufferAtATime) {
  Ref<PlainStream> s = PlainStream::create(test::pattern(10));
  s->seek(3);
  s->insertBytes(5);  // dirties the work buffer
  s->seek(4);
  // The stream now holds 15 bytes, and extend() must add its zeros from there, not from position
  // 4. If the work buffer were not cleared first, pattern bytes left by the insert would show up
  // in the tail.
  s->extend(150000);
  EXPECT_EQ(s->size(), 150000);
  EXPECT_EQ(s->tell(), 4);
  // The maximum covers the writes made by insertBytes() as well as those of extend().
  EXPECT_LE(s->largestWrite(), StreamBase::kWorkBufferSize);
  std::vector<std::uint8_t> tail(150000 - 15);
  s->seek(15);
  s->read(tail.data(), static_cast<std::int32_t>(tail.size()));
  EXPECT_EQ(tail, Bytes(tail.size(), 0));
}

// The stream over caller-held bytes reads exactly what lies inside them and
// refuses everything else, without moving on a refused read.
TEST(SpanStreamTest, ReadsInsideTheBytesOnly) {
  const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
  struct Case {
    const char* name;
    std::int64_t at;
    std::int32_t count;
    bool reads;
  };
  const Case cases[] = {
      {"all", 0, 6, true},
      {"tail", 4, 2, true},
      {"nothing at end", 6, 0, true},
      {"one past the end", 4, 3, false},
      {"beyond", 7, 0, false},
      {"before the start", -1, 1, false},
      {"negative count", 0, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpanStream span(bytes, 6);
    // The seek itself accepts 7 and -1; it is the read that refuses them. Even an empty read is
    // refused at 7, while at 6, exactly the end, it succeeds.
    span.seek(c.at);
    std::uint8_t out[8] = {};
    if (c.reads) {
      span.read(out, c.count);
      EXPECT_EQ(span.tell(), c.at + c.count);
      EXPECT_EQ(
          std::memcmp(out, bytes + c.at, static_cast<std::size_t>(c.count)), 0);
    } else {
      EXPECT_THROW(span.read(out, c.count), std::exception);
      EXPECT_EQ(span.tell(), c.at);
    }
  }
  SpanStream span(bytes, 6);
  EXPECT_EQ(span.size(), 6);
  // The span lies over const bytes, so even a one-byte change is refused.
  EXPECT_THROW(span.write(bytes, 1), std::exception);
  EXPECT_THROW(span.insertBytes(1), std::exception);
  EXPECT_THROW(span.removeBytes(1), std::exception);
}

}  // namespace
}  // namespace kiv
