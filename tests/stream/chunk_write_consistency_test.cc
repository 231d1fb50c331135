// SPDX-License-Identifier: MIT
// The writing side keeps the file's walk on disk equal to the live walk:
// whatever views are open, in whatever order they are released, whatever
// the container did to its own bytes before a stream was opened, no chunk's
// length lands in another chunk's bytes and no chunk becomes unreachable.
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "stream/chunk_container.h"
#include "stream/coding.h"
#include "stream/four_cc.h"
#include "stream/memory_stream.h"
#include "stream/root_container.h"
#include "support/fixture_builder.h"

namespace kiv {
namespace {

using test::Bytes;
using test::chunk;
using test::nested;

std::string idText(FourCC id) {
  std::uint8_t b[4];
  encodeU32(b, id);
  return std::string(b, b + 4);
}

using WalkResult = std::vector<std::pair<std::string, std::int64_t>>;

// The chunks a walk from the start reports (the cursor is left at the end).
WalkResult walk(ChunkContainer& c) {
  WalkResult out;
  c.rewind();
  while (c.nextChunk()) out.emplace_back(idText(c.chunkId()), c.chunkLength());
  return out;
}

// The walk of the top level of `file`, read afresh.
WalkResult walkBytes(const Bytes& file) {
  Ref<MemoryStream> m = MemoryStream::create(file);
  Ref<RootContainer> root = RootContainer::open(*m);
  return walk(*root);
}

void seekChunk(ChunkContainer& c, const char (&id)[5]) {
  c.rewind();
  while (c.nextChunk()) {
    if (c.chunkId() == makeFourCC(id)) return;
  }
  FAIL() << "no chunk " << id;
}

void writeAt(Stream& s, std::int64_t at, const Bytes& bytes) {
  s.seek(at);
  s.write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

// --- Two containers over one chunk, a new chunk written after the last ----

TEST(TwoViewsTest, AChunkWrittenPastTheEndIsTheSameWhateverTheReleaseOrder) {
  const Bytes xs = test::pattern(10, 1);
  const Bytes ys = test::pattern(5, 2);
  const Bytes want = test::containerFile(
      {nested("PPPP", {chunk("xxxx", xs), chunk("yyyy", ys), chunk("zzzz")})});
  struct Case {
    const char* name;
    bool releaseThroughFirstViewFirst;
  };
  for (const Case& c : {Case{"a first", true}, Case{"b first", false}}) {
    SCOPED_TRACE(c.name);
    Ref<MemoryStream> m = MemoryStream::create(test::containerFile(
        {nested("PPPP", {chunk("xxxx", xs), chunk("yyyy", ys)})}));
    {
      Ref<RootContainer> root = RootContainer::open(*m);
      ASSERT_TRUE(root->nextChunk());
      Ref<ChunkContainer> c1 = root->openChunkContainer();
      Ref<ChunkContainer> c2 = root->openChunkContainer();
      seekChunk(*c1, "yyyy");
      Ref<ChunkStream> a = c1->openChunk();
      seekChunk(*c2, "yyyy");
      Ref<ChunkStream> b = c2->openChunk();

      // C1 writes the header of an empty chunk at its own end.
      writeAt(*c1, c1->size(), test::encode(chunk("zzzz")));
      EXPECT_EQ(a->size(), 5);
      EXPECT_EQ(b->size(), 5);
      EXPECT_EQ(c1->size(), 12 + 10 + 12 + 5 + 12);
      EXPECT_EQ(c2->size(), c1->size());
      // Both views walk on from yyyy to the new chunk, then the full walk.
      ASSERT_TRUE(c2->nextChunk());
      EXPECT_EQ(idText(c2->chunkId()), "zzzz");
      const WalkResult live = {{"xxxx", 10}, {"yyyy", 5}, {"zzzz", 0}};
      EXPECT_EQ(walk(*c1), live);
      EXPECT_EQ(walk(*c2), live);

      if (c.releaseThroughFirstViewFirst) {
        a.reset();
        b.reset();
      } else {
        b.reset();
        a.reset();
      }
    }
    EXPECT_EQ(m->bytes(), want);
  }
}

TEST(TwoViewsTest, AWriteThatOverlapsTheLastChunkAddsOnlyTrailingBytes) {
  // A container's write that begins inside its last chunk and runs past
  // the container's end overwrites that chunk's tail and adds bytes after
  // it; the chunk keeps its length in every view.
  Ref<MemoryStream> m = MemoryStream::create(test::containerFile(
      {nested("PPPP", {chunk("yyyy", test::pattern(5, 2))})}));
  {
    Ref<RootContainer> root = RootContainer::open(*m);
    ASSERT_TRUE(root->nextChunk());
    Ref<ChunkContainer> c1 = root->openChunkContainer();
    Ref<ChunkContainer> c2 = root->openChunkContainer();
    seekChunk(*c2, "yyyy");
    Ref<ChunkStream> b = c2->openChunk();
    writeAt(*c1, c1->size() - 2, {7, 7, 7, 7, 7});
    EXPECT_EQ(b->size(), 5);
    EXPECT_EQ(c1->size(), 12 + 5 + 3);
    EXPECT_EQ(c2->size(), c1->size());
    EXPECT_FALSE(c2->nextChunk());  // three bytes hold no chunk
  }
  Bytes y = test::pattern(5, 2);
  y[3] = y[4] = 7;
  EXPECT_EQ(m->bytes(), test::containerFileFromContent(
                            test::concat({test::ascii("PPPP"),
                                          test::i64le(20),
                                          test::encode(chunk("yyyy", y)),
                                          {7, 7, 7}})));
  EXPECT_EQ(walkBytes(m->bytes()), (WalkResult{{"PPPP", 20}}));
  Ref<MemoryStream> again = MemoryStream::create(m->bytes());
  Ref<RootContainer> root = RootContainer::open(*again);
  ASSERT_TRUE(root->nextChunk());
  Ref<ChunkContainer> p = root->openChunkContainer();
  EXPECT_EQ(walk(*p), (WalkResult{{"yyyy", 5}}));
}

TEST(TwoViewsTest, AChunkPutAtACursorsResumePointIsReportedNext) {
  // A cursor between chunks (before the first, or where its walk ended)
  // reports next the chunk that a view of its own container puts there,
  // whichever view does it and however it is put.
  struct Case {
    const char* name;
    bool emptyContainer;  // else PPPP holds one chunk "xxxx"
    bool walkEnded;       // else the cursor was rewound
    bool throughOtherView;
    bool asWrite;  // a write past the end, else insertBytes at 0
  };
  const Case cases[] = {
      {"rewound, own insertion at the front", false, false, false, false},
      {"rewound, other view's insertion at the front", false, false, true,
       false},
      {"walk ended, other view's write past the end", false, true, true, true},
      {"walk ended on an empty container, own insertion", true, true, false,
       false},
      {"walk ended on an empty container, other view's write", true, true, true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<test::Chunk> inside;
    if (!c.emptyContainer) inside.push_back(chunk("xxxx", test::pattern(3, 1)));
    Ref<MemoryStream> m =
        MemoryStream::create(test::containerFile({nested("PPPP", inside)}));
    Ref<RootContainer> root = RootContainer::open(*m);
    ASSERT_TRUE(root->nextChunk());
    Ref<ChunkContainer> cursor = root->openChunkContainer();
    Ref<ChunkContainer> other = root->openChunkContainer();
    if (c.walkEnded) {
      while (cursor->nextChunk()) {
      }
    }
    ChunkContainer& writer = c.throughOtherView ? *other : *cursor;
    const Bytes added = test::encode(chunk("new!", {9}));
    if (c.asWrite) {
      writeAt(writer, writer.size(), added);
    } else {
      writer.seek(c.walkEnded ? writer.size() : 0);
      writer.insertBytes(static_cast<std::int64_t>(added.size()));
      writer.write(added.data(), static_cast<std::int32_t>(added.size()));
    }
    ASSERT_TRUE(cursor->nextChunk());
    EXPECT_EQ(idText(cursor->chunkId()), "new!");
    EXPECT_EQ(cursor->chunkLength(), 1);
  }
}

// --- appendChunk after spare bytes -----------------------------------------

// A chunk "STMP" whose payload is `content`, as raw bytes.
Bytes inStmp(const Bytes& content) {
  return test::concat({test::ascii("STMP"),
                       test::i64le(static_cast<std::int64_t>(content.size())),
                       content});
}

TEST(AppendAfterSpareBytesTest, TheNewChunkFollowsTheLastWholeChunk) {
  const Bytes a = test::pattern(4, 3);
  for (std::size_t spare :
       {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{11}}) {
    for (bool nestedLevel : {false, true}) {
      SCOPED_TRACE("spare " + std::to_string(spare) +
                   (nestedLevel ? " nested" : " top"));
      const Bytes spareBytes = test::filler(spare, 0x5A);
      const Bytes content =
          test::concat({test::encode(chunk("aaaa", a)), spareBytes});
      const Bytes file = test::containerFileFromContent(
          nestedLevel ? inStmp(content) : content);
      Ref<MemoryStream> m = MemoryStream::create(file);
      {
        Ref<RootContainer> root = RootContainer::open(*m);
        Ref<ChunkContainer> target = root;
        if (nestedLevel) {
          ASSERT_TRUE(root->nextChunk());
          target = root->openChunkContainer();
        }
        Ref<ChunkStream> added = target->appendChunk(makeFourCC("new!"));
        writeAt(*added, 0, {1, 2, 3});
        EXPECT_EQ(idText(target->chunkId()), "new!");
        EXPECT_EQ(target->chunkLength(), 3);
        EXPECT_FALSE(target->nextChunk());
        EXPECT_EQ(walk(*target), (WalkResult{{"aaaa", 4}, {"new!", 3}}));
      }
      // The spare bytes now follow the new chunk.
      const Bytes wantContent =
          test::concat({test::encode(chunk("aaaa", a)),
                        test::encode(chunk("new!", {1, 2, 3})), spareBytes});
      const Bytes want = test::containerFileFromContent(
          nestedLevel ? inStmp(wantContent) : wantContent);
      EXPECT_EQ(m->bytes(), want);
    }
  }
}

TEST(AppendAfterSpareBytesTest,
     ALastChunkThatOverhangsTheContainerRefusesTheAppend) {
  // The last header claims more bytes than the content holds: there is no
  // place after it inside the container, so the append fails and changes
  // nothing.
  const Bytes file =
      test::containerFile({chunk("aaaa", {1, 2}).withLength(40)});
  Ref<MemoryStream> m = MemoryStream::create(file);
  Ref<RootContainer> root = RootContainer::open(*m);
  EXPECT_THROW(root->appendChunk(makeFourCC("new!")), std::exception);
  EXPECT_EQ(root->size(), 14);
  root.reset();
  EXPECT_EQ(m->bytes(), file);
}

// --- Removals that take a chunk's length field ------------------------------

TEST(HeaderRemovalTest,
     ARemovalIntoTheLengthFieldRemovesTheChunkForItsStreams) {
  const Bytes xs(8, 0x11);
  const Bytes ys = test::pattern(6, 4);
  // yyyy's header lies at content offsets [20, 32): id [20, 24), length
  // [24, 32).
  struct Case {
    const char* name;
    std::int64_t at;
    std::int64_t count;
    bool removed;
  };
  const Case cases[] = {
      {"exactly the header", 20, 12, true},
      {"the whole length field", 24, 8, true},
      {"the last length byte", 31, 1, true},
      {"the first length byte", 24, 1, true},
      {"id and part of the length", 22, 4, true},
      {"only id bytes", 20, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<MemoryStream> m = MemoryStream::create(
        test::containerFile({chunk("xxxx", xs), chunk("yyyy", ys)}));
    {
      Ref<RootContainer> root = RootContainer::open(*m);
      Ref<ChunkStream> x;
      seekChunk(*root, "xxxx");
      x = root->openChunk();
      seekChunk(*root, "yyyy");
      Ref<ChunkStream> y = root->openChunk();
      writeAt(*y, 6, {0xEE, 0xEE});  // grown: a length to write back
      root->seek(c.at);
      root->removeBytes(c.count);
      EXPECT_EQ(y->headerRemoved(), c.removed);
      EXPECT_FALSE(x->headerRemoved());
      EXPECT_EQ(x->size(), 8);
      if (c.removed) {
        EXPECT_THROW(writeAt(*y, 0, {1}), std::exception);
      } else {
        EXPECT_EQ(y->windowStart(), 48 - c.count);
        EXPECT_EQ(y->size(), 8);
      }
    }
    // xxxx's payload is never touched.
    const Bytes& out = m->bytes();
    ASSERT_GE(out.size(), 16u + 20u);
    EXPECT_EQ(Bytes(out.begin() + 16, out.begin() + 36),
              test::encode(chunk("xxxx", xs)));
    if (!c.removed) {
      // The survivor's length went into its own length field.
      EXPECT_EQ(Bytes(out.begin() + 40 - c.count, out.begin() + 48 - c.count),
                test::i64le(8));
    }
  }
}

TEST(HeaderRemovalTest, TheCursorDropsAChunkWhoseLengthFieldIsCut) {
  // With the cursor on yyyy, a removal of part of its length field leaves
  // no current chunk: openChunk is not possible, and the walk resumes at
  // the header position.
  Ref<MemoryStream> m = MemoryStream::create(test::containerFile(
      {chunk("xxxx", Bytes(8, 0x11)), chunk("yyyy", test::pattern(6, 4))}));
  Ref<RootContainer> root = RootContainer::open(*m);
  seekChunk(*root, "yyyy");
  root->seek(26);
  root->removeBytes(3);
  EXPECT_EQ(root->chunkId(), 0u);
  EXPECT_EQ(root->chunkLength(), 0);
}

// --- The container changes its current chunk before a stream opens --------

TEST(StoredLengthTest,
     AStreamOpenedAfterTheContainerResizedTheChunkWritesItsLength) {
  const Bytes xs = test::pattern(6, 5);
  const Bytes ys = test::pattern(2, 6);
  struct Case {
    const char* name;
    bool priorStream;  // a stream grows xxxx to 10 and is released first
    bool insert;       // else remove
    std::int64_t at;   // in xxxx's payload
    std::int64_t count;
  };
  const Case cases[] = {
      {"insertion in the middle", false, true, 2, 4},
      {"insertion at the payload's start", false, true, 0, 4},
      {"removal in the middle", false, false, 1, 3},
      {"removal of the whole payload", false, false, 0, 6},
      {"removal after an earlier stream's write-back", true, false, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<MemoryStream> m = MemoryStream::create(
        test::containerFile({chunk("xxxx", xs), chunk("yyyy", ys)}));
    Bytes wantX = xs;
    {
      Ref<RootContainer> root = RootContainer::open(*m);
      ASSERT_TRUE(root->nextChunk());  // the cursor on xxxx
      if (c.priorStream) {
        Ref<ChunkStream> first = root->openChunk();
        const Bytes more = test::pattern(4, 7);
        writeAt(*first, 6, more);
        wantX.insert(wantX.end(), more.begin(), more.end());
      }  // released: the disk now says 10
      root->seek(12 + c.at);
      if (c.insert) {
        root->insertBytes(c.count);
        const Bytes gap = test::filler(static_cast<std::size_t>(c.count), 0x33);
        root->write(gap.data(), static_cast<std::int32_t>(gap.size()));
        wantX.insert(wantX.begin() + c.at, gap.begin(), gap.end());
      } else {
        root->removeBytes(c.count);
        wantX.erase(wantX.begin() + c.at, wantX.begin() + c.at + c.count);
      }
      const auto wantLength = static_cast<std::int64_t>(wantX.size());
      EXPECT_EQ(root->chunkLength(), wantLength);
      Ref<ChunkStream> s = root->openChunk();
      EXPECT_EQ(s->size(), wantLength);
    }
    EXPECT_EQ(m->bytes(),
              test::containerFile({chunk("xxxx", wantX), chunk("yyyy", ys)}));
    EXPECT_EQ(walkBytes(m->bytes()),
              (WalkResult{{"xxxx", static_cast<std::int64_t>(wantX.size())},
                          {"yyyy", 2}}));
  }
}

}  // namespace
}  // namespace kiv
