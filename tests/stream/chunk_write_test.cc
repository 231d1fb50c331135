// SPDX-License-Identifier: MIT
// The writing side of chunk streams: growth, shrinking and removal, the
// notices that keep every open window consistent, the lengths written back,
// appending chunks and building files from nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "stream/chunk_container.h"
#include "stream/four_cc.h"
#include "stream/memory_stream.h"
#include "stream/root_container.h"
#include "support/fixture_builder.h"

namespace kiv {
namespace {

using test::Bytes;
using test::chunk;
using test::nested;

// A memory stream whose writes can be made to fail.
class FailingStream : public MemoryStream {
 public:
  static Ref<FailingStream> create(Bytes bytes) {
    return Ref<FailingStream>::adopt(new FailingStream(std::move(bytes)));
  }
  void write(const void* buffer, std::int32_t count) override {
    if (failWrites) raiseFailure();
    MemoryStream::write(buffer, count);
  }
  bool failWrites = false;

 private:
  explicit FailingStream(Bytes bytes) : MemoryStream(std::move(bytes)) {}
};

Bytes readAll(ChunkStream& s) {
  Bytes out(static_cast<std::size_t>(s.size()));
  s.seek(0);
  if (!out.empty()) s.read(out.data(), static_cast<std::int32_t>(out.size()));
  return out;
}

void writeBytes(Stream& s, std::int64_t at, const Bytes& bytes) {
  s.seek(at);
  s.write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

// Moves the cursor of `c` to the chunk `id` (from the start of the walk).
void seekChunk(ChunkContainer& c, const char (&id)[5]) {
  c.rewind();
  while (c.nextChunk()) {
    if (c.chunkId() == makeFourCC(id)) return;
  }
  FAIL() << "no chunk " << id;
}

// File: X (leaf, 4 bytes), STMP {a (2), b (3), c (1)}, Y (leaf, 2 bytes).
class ChunkWriteTest : public testing::Test {
 protected:
  ChunkWriteTest()
      : x_(test::pattern(4, 1)),
        a_(test::pattern(2, 2)),
        b_(test::pattern(3, 3)),
        c_(test::pattern(1, 4)),
        y_(test::pattern(2, 5)) {
    file_ = MemoryStream::create(build(x_, a_, b_, c_, y_));
    root_ = RootContainer::open(*file_);
  }

  static Bytes build(const Bytes& x, const Bytes& a, const Bytes& b,
                     const Bytes& c, const Bytes& y) {
    return test::containerFile(
        {chunk("XXXX", x),
         nested("STMP", {chunk("aaaa", a), chunk("bbbb", b), chunk("cccc", c)}),
         chunk("YYYY", y)});
  }

  Ref<ChunkStream> open(const char (&id)[5]) {
    seekChunk(*root_, id);
    return root_->openChunk();
  }
  Ref<ChunkContainer> openStmp() {
    seekChunk(*root_, "STMP");
    return root_->openChunkContainer();
  }
  // Releases everything and gives the bytes left in the memory stream.
  Bytes finish() {
    root_.reset();
    return file_->bytes();
  }

  Bytes x_, a_, b_, c_, y_;
  Ref<MemoryStream> file_;
  Ref<RootContainer> root_;
};

TEST_F(ChunkWriteTest, WriteInsideThePayloadChangesNoLength) {
  Ref<ChunkContainer> stmp = openStmp();
  seekChunk(*stmp, "bbbb");
  Ref<ChunkStream> b = stmp->openChunk();
  Ref<ChunkStream> y = open("YYYY");
  const std::int64_t yStart = y->windowStart();
  const Bytes before = file_->bytes();
  writeBytes(*b, 0, {7, 8, 9});  // ends exactly at the payload's end
  EXPECT_EQ(b->size(), 3);
  EXPECT_EQ(stmp->size(), 12 * 3 + 6);
  EXPECT_EQ(y->windowStart(), yStart);
  EXPECT_EQ(file_->bytes().size(), before.size());
  b.reset();
  stmp.reset();
  y.reset();
  EXPECT_EQ(finish(), build(x_, a_, {7, 8, 9}, c_, y_));
}

TEST_F(ChunkWriteTest, GrowthReachesEveryEnclosingLengthAndMovesLaterWindows) {
  struct Case {
    const char* name;
    std::int64_t at;
    Bytes data;
    bool insertInstead;  // insertBytes(data.size()) then write the gap
  };
  const Case cases[] = {
      {"write ending past the end", 1, test::pattern(6, 9), false},
      {"write starting at the end", 3, test::pattern(2, 9), false},
      {"insertion in the middle", 1, test::pattern(5, 9), true},
      {"insertion at the end", 3, test::pattern(4, 9), true},
      {"insertion at the start", 0, test::pattern(1, 9), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file_ = MemoryStream::create(build(x_, a_, b_, c_, y_));
    root_ = RootContainer::open(*file_);
    Ref<ChunkContainer> stmp = openStmp();
    seekChunk(*stmp, "bbbb");
    Ref<ChunkStream> b = stmp->openChunk();
    Ref<ChunkStream> c2 = nullptr;
    ASSERT_TRUE(stmp->nextChunk());
    c2 = stmp->openChunk();
    Ref<ChunkStream> y = open("YYYY");
    const std::int64_t cStart = c2->windowStart();
    const std::int64_t yStart = y->windowStart();
    const std::int64_t stmpLength = stmp->size();
    const std::int64_t rootLength = root_->size();

    Bytes expectedB = b_;
    if (c.insertInstead) {
      b->seek(c.at);
      b->insertBytes(static_cast<std::int64_t>(c.data.size()));
      EXPECT_EQ(b->tell(), c.at);
      b->write(c.data.data(), static_cast<std::int32_t>(c.data.size()));
      expectedB.insert(expectedB.begin() + c.at, c.data.begin(), c.data.end());
    } else {
      writeBytes(*b, c.at, c.data);
      expectedB.resize(static_cast<std::size_t>(c.at));
      expectedB.insert(expectedB.end(), c.data.begin(), c.data.end());
    }
    const std::int64_t k =
        static_cast<std::int64_t>(expectedB.size() - b_.size());
    EXPECT_EQ(b->size(), static_cast<std::int64_t>(expectedB.size()));
    EXPECT_EQ(stmp->size(), stmpLength + k);
    EXPECT_EQ(root_->size(), rootLength + k);
    EXPECT_EQ(c2->windowStart(), cStart + k);
    EXPECT_EQ(y->windowStart(), yStart + k);
    EXPECT_EQ(readAll(*c2), c_);
    EXPECT_EQ(readAll(*y), y_);
    EXPECT_EQ(readAll(*b), expectedB);
    // The cursor of STMP stood on "cccc": its walk goes on after it.
    EXPECT_FALSE(stmp->nextChunk());
    b.reset();
    c2.reset();
    stmp.reset();
    y.reset();
    EXPECT_EQ(finish(), build(x_, a_, expectedB, c_, y_));
  }
}

TEST_F(ChunkWriteTest, RemovalInsideThePayloadShrinksEveryEnclosingLength) {
  Ref<ChunkStream> x = open("XXXX");
  Ref<ChunkStream> y = open("YYYY");
  const std::int64_t yStart = y->windowStart();
  x->seek(1);
  x->removeBytes(2);
  EXPECT_EQ(x->size(), 2);
  EXPECT_EQ(y->windowStart(), yStart - 2);
  EXPECT_EQ(readAll(*y), y_);
  EXPECT_THROW(x->removeBytes(5), std::exception);  // beyond the payload
  x->seek(3);
  EXPECT_THROW(x->insertBytes(1), std::exception);  // position past the end
  x.reset();
  y.reset();
  EXPECT_EQ(finish(), build({x_[0], x_[3]}, a_, b_, c_, y_));
}

TEST_F(ChunkWriteTest, RemovingAWholeChunkUnderAnOpenStreamWritesNothingBack) {
  Ref<ChunkContainer> stmp = openStmp();
  seekChunk(*stmp, "bbbb");
  Ref<ChunkStream> b = stmp->openChunk();
  writeBytes(*b, 3, {1, 1});  // a changed length that would be written back
  const std::int64_t bHeader = b->windowStart() - 12 - stmp->windowStart();
  stmp->seek(bHeader);
  stmp->removeBytes(12 + 5);
  EXPECT_TRUE(b->headerRemoved());
  EXPECT_THROW(writeBytes(*b, 0, {1}), std::exception);
  // The cursor stood on the removed chunk: the next one is the one that
  // followed it.
  ASSERT_TRUE(stmp->nextChunk());
  EXPECT_EQ(stmp->chunkId(), makeFourCC("cccc"));
  b.reset();
  stmp.reset();
  EXPECT_EQ(finish(), test::containerFile({chunk("XXXX", x_),
                                           nested("STMP", {chunk("aaaa", a_),
                                                           chunk("cccc", c_)}),
                                           chunk("YYYY", y_)}));
}

TEST_F(ChunkWriteTest, RemovingTheFollowingChunkLeavesTheLengthAlone) {
  Ref<ChunkContainer> stmp = openStmp();
  seekChunk(*stmp, "aaaa");
  Ref<ChunkStream> a = stmp->openChunk();
  ASSERT_TRUE(stmp->nextChunk());  // on "bbbb", which begins at a's end
  stmp->seek(a->windowStart() + 2 - stmp->windowStart());
  stmp->removeBytes(12 + 3);
  EXPECT_EQ(a->size(), 2);
  EXPECT_FALSE(a->headerRemoved());
  EXPECT_EQ(readAll(*a), a_);
  ASSERT_TRUE(stmp->nextChunk());
  EXPECT_EQ(stmp->chunkId(), makeFourCC("cccc"));
}

TEST_F(ChunkWriteTest, RemovalAcrossAChunkBoundaryShrinksOnlyWhatItCovers) {
  Ref<ChunkContainer> stmp = openStmp();
  seekChunk(*stmp, "aaaa");
  Ref<ChunkStream> a = stmp->openChunk();
  ASSERT_TRUE(stmp->nextChunk());
  Ref<ChunkStream> b = stmp->openChunk();
  Ref<ChunkStream> y = open("YYYY");
  const std::int64_t stmpLength = stmp->size();
  // a's last byte, b's header and b's first byte.
  stmp->seek(a->windowStart() + 1 - stmp->windowStart());
  stmp->removeBytes(1 + 12 + 1);
  EXPECT_EQ(a->size(), 1);  // never negative: only its own byte went
  EXPECT_TRUE(b->headerRemoved());
  EXPECT_EQ(stmp->size(), stmpLength - 14);
  EXPECT_EQ(readAll(*y), y_);
}

TEST_F(ChunkWriteTest, AStreamWhoseHeaderWentExactlyReadsNothing) {
  Ref<ChunkContainer> stmp = openStmp();
  seekChunk(*stmp, "bbbb");
  Ref<ChunkStream> b = stmp->openChunk();
  // Exactly the 12 header bytes: the window still lies over bytes of the
  // file (the payload moved down into the header's place, the next chunk's
  // header into the window).
  stmp->seek(b->windowStart() - 12 - stmp->windowStart());
  stmp->removeBytes(12);
  ASSERT_TRUE(b->headerRemoved());
  Bytes got(3, 0xEE);
  b->seek(0);
  EXPECT_THROW(b->read(got.data(), 3), std::exception);
  EXPECT_EQ(got, Bytes(3, 0xEE));
  EXPECT_THROW(writeBytes(*b, 0, {1}), std::exception);
}

TEST_F(ChunkWriteTest, AStreamOnlyReadAfterItsLengthWasRewrittenWritesNothing) {
  // The cursor stands on "cccc" (1 byte) when its length field is rewritten
  // in place through STMP's own bytes to 0: its byte becomes a tail too
  // short for a header, which the walk skips.
  Ref<ChunkContainer> stmp = openStmp();
  seekChunk(*stmp, "cccc");
  const std::int64_t cLength = stmp->tell() - 8;
  writeBytes(*stmp, cLength, test::i64le(0));
  const Bytes rewritten = file_->bytes();
  {
    Ref<ChunkStream> c = stmp->openChunk();
    EXPECT_EQ(c->size(), 0);
    EXPECT_EQ(readAll(*c), Bytes());
  }
  EXPECT_EQ(file_->bytes(), rewritten);
  EXPECT_EQ(stmp->chunkLength(), 0);
  EXPECT_FALSE(stmp->nextChunk());
  stmp.reset();
  EXPECT_EQ(finish(), rewritten);
}

TEST_F(ChunkWriteTest, AStreamOpenedAfterTheContainerGrewTheChunkWritesIt) {
  // The container inserts bytes inside the current chunk through its own
  // bytes: the disk's length lags, and the stream opened next carries the
  // live length to it.
  Ref<ChunkContainer> stmp = openStmp();
  seekChunk(*stmp, "bbbb");
  stmp->seek(stmp->tell() + 1);
  stmp->insertBytes(2);
  EXPECT_EQ(stmp->chunkLength(), 5);
  {
    Ref<ChunkStream> b = stmp->openChunk();
    EXPECT_EQ(b->size(), 5);
    b->seek(1);
    b->write(Bytes{8, 8}.data(), 2);
  }
  stmp.reset();
  Bytes grown = b_;
  grown.insert(grown.begin() + 1, {8, 8});
  EXPECT_EQ(finish(), build(x_, a_, grown, c_, y_));
}

TEST_F(ChunkWriteTest, NestedCursorSurvivesAnEarlierSiblingsGrowth) {
  Ref<ChunkContainer> stmp = openStmp();
  seekChunk(*stmp, "bbbb");
  {
    Ref<ChunkStream> x = open("XXXX");  // before STMP in the file
    writeBytes(*x, 4, test::pattern(30));
  }
  {
    seekChunk(*stmp, "aaaa");
    Ref<ChunkStream> a = stmp->openChunk();  // opened through STMP's own walk
    seekChunk(*stmp, "bbbb");
    writeBytes(*a, 0, test::pattern(9));
  }
  ASSERT_TRUE(stmp->nextChunk());
  EXPECT_EQ(stmp->chunkId(), makeFourCC("cccc"));
  EXPECT_EQ(stmp->chunkLength(), 1);
  Ref<ChunkStream> c = stmp->openChunk();
  EXPECT_EQ(readAll(*c), c_);
}

TEST_F(ChunkWriteTest, NextChunkReportsTheLiveLengthOfAGrownChild) {
  Ref<ChunkStream> x = open("XXXX");
  writeBytes(*x, 0, test::pattern(10));
  root_->rewind();
  ASSERT_TRUE(root_->nextChunk());
  EXPECT_EQ(root_->chunkLength(), 10);  // the disk still says 4
  ASSERT_TRUE(root_->nextChunk());
  EXPECT_EQ(root_->chunkId(), makeFourCC("STMP"));

  // A chunk grown through one container is seen by another over the same
  // chunk, too.
  Ref<ChunkContainer> first = root_->openChunkContainer();
  Ref<ChunkContainer> second = root_->openChunkContainer();
  seekChunk(*first, "aaaa");
  Ref<ChunkStream> a = first->openChunk();
  writeBytes(*a, 0, test::pattern(20));
  EXPECT_EQ(second->size(), first->size());
  second->rewind();
  ASSERT_TRUE(second->nextChunk());
  EXPECT_EQ(second->chunkLength(), 20);
  ASSERT_TRUE(second->nextChunk());
  EXPECT_EQ(second->chunkId(), makeFourCC("bbbb"));
}

TEST_F(ChunkWriteTest, AppendChunkLeavesAnOpenLastChildAlone) {
  Ref<ChunkContainer> stmp = openStmp();
  Ref<ChunkContainer> other = openStmp();  // a second view of STMP
  seekChunk(*stmp, "cccc");
  Ref<ChunkStream> c = stmp->openChunk();  // ends where STMP ends
  seekChunk(*other, "cccc");               // current chunk ends there
  Ref<ChunkStream> y = open("YYYY");
  const std::int64_t stmpLength = stmp->size();

  Ref<ChunkStream> added = stmp->appendChunk(makeFourCC("new!"));
  EXPECT_EQ(c->size(), 1);
  EXPECT_EQ(added->size(), 0);
  EXPECT_EQ(stmp->size(), stmpLength + 12);
  EXPECT_EQ(other->size(), stmpLength + 12);
  EXPECT_EQ(stmp->chunkId(), makeFourCC("new!"));
  EXPECT_EQ(readAll(*y), y_);

  writeBytes(*added, 0, {5, 6, 7});
  EXPECT_EQ(c->size(), 1);
  EXPECT_EQ(stmp->size(), stmpLength + 15);
  EXPECT_EQ(stmp->chunkLength(), 3);
  // The other view walks on from "cccc" to the new chunk.
  ASSERT_TRUE(other->nextChunk());
  EXPECT_EQ(other->chunkId(), makeFourCC("new!"));
  EXPECT_EQ(other->chunkLength(), 3);
  EXPECT_FALSE(other->nextChunk());

  Ref<ChunkContainer> box = stmp->appendChunkContainer(makeFourCC("box!"));
  Ref<ChunkStream> inner = box->appendChunk(makeFourCC("in!!"));
  writeBytes(*inner, 0, {1});
  EXPECT_EQ(box->size(), 13);
  EXPECT_EQ(added->size(), 3);

  c.reset();
  y.reset();
  added.reset();
  inner.reset();
  box.reset();
  stmp.reset();
  other.reset();
  EXPECT_EQ(finish(),
            test::containerFile(
                {chunk("XXXX", x_),
                 nested("STMP", {chunk("aaaa", a_), chunk("bbbb", b_),
                                 chunk("cccc", c_), chunk("new!", {5, 6, 7}),
                                 nested("box!", {chunk("in!!", {1})})}),
                 chunk("YYYY", y_)}));
}

TEST(RootContainerCreateTest, BuildsAFileFromNothing) {
  Ref<MemoryStream> m = MemoryStream::create();
  {
    Ref<RootContainer> root = RootContainer::create(*m, "URESFILE");
    EXPECT_STREQ(root->signature(), "URESFILE");
    EXPECT_EQ(root->size(), 0);
    {
      Ref<ChunkStream> lang = root->appendChunk(makeFourCC("lang"));
      writeBytes(*lang, 0, test::countedString(u"de"));
    }
    Ref<ChunkContainer> stmp = root->appendChunkContainer(makeFourCC("STMP"));
    Ref<ChunkStream> data = stmp->appendChunk(makeFourCC("data"));
    writeBytes(*data, 0,
               test::stringTable({{1, u"id", u"x", u"y", std::nullopt}}));
    Ref<ChunkStream> rsid = stmp->appendChunk(makeFourCC("RSID"));
  }
  EXPECT_EQ(m->bytes(),
            test::containerFile(
                {chunk("lang", test::countedString(u"de")),
                 nested("STMP",
                        {chunk("data", test::stringTable({{1, u"id", u"x", u"y",
                                                           std::nullopt}})),
                         chunk("RSID")})}));
}

TEST(ChunkFlushTest, FlushReportsAFailedWriteBackAndDestructionSwallowsIt) {
  Ref<FailingStream> f =
      FailingStream::create(test::containerFile({chunk("aaaa", {1})}));
  Ref<RootContainer> root = RootContainer::open(*f);
  ASSERT_TRUE(root->nextChunk());
  Ref<ChunkStream> a = root->openChunk();
  writeBytes(*a, 1, {2});
  a->flush();  // written now
  EXPECT_EQ(f->bytes(),
            test::containerFile({chunk("aaaa", {1, 2})}, "URESFILE", 13));
  writeBytes(*a, 2, {3});
  f->failWrites = true;
  EXPECT_THROW(a->flush(), std::exception);
  a.reset();     // a failing write-back at destruction is swallowed
  root.reset();  // so is the root's
  EXPECT_EQ(f->bytes(),
            test::containerFileFromContent(
                test::concat({test::ascii("aaaa"), test::i64le(2), {1, 2, 3}}),
                "URESFILE", 13));
}

}  // namespace
}  // namespace kiv

namespace kiv {
namespace {

TEST(ChunkHostileWriteTest, HugeLengthsAroundAGrowingChunkDoNotWrap) {
  // The content length claims nearly 2^63 bytes: growth inside it must not
  // wrap (UBSan watches), and the grown chunk still reads back.
  const std::int64_t huge = std::numeric_limits<std::int64_t>::max() - 20;
  Ref<MemoryStream> m = MemoryStream::create(test::containerFile(
      {test::nested("STMP", {test::chunk("aaaa", {1})}).withLength(huge - 40)},
      "URESFILE", huge));
  Ref<RootContainer> root = RootContainer::open(*m);
  ASSERT_TRUE(root->nextChunk());
  Ref<ChunkContainer> stmp = root->openChunkContainer();
  ASSERT_TRUE(stmp->nextChunk());
  Ref<ChunkStream> a = stmp->openChunk();
  const test::Bytes data = test::pattern(64);
  a->seek(0);
  a->write(data.data(), 64);
  EXPECT_EQ(a->size(), 64);
  EXPECT_EQ(root->size(), std::numeric_limits<std::int64_t>::max());
  test::Bytes back(64);
  a->seek(0);
  a->read(back.data(), 64);
  EXPECT_EQ(back, data);
  // Past the claimed end of the whole file, an insertion is refused.
  root->seek(root->size());
  EXPECT_THROW(root->insertBytes(1), std::exception);
}

}  // namespace
}  // namespace kiv
