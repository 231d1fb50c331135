// SPDX-License-Identifier: MIT
// The chunk walk of ChunkContainer and RootContainer on the reading side:
// well-formed files, edge cases at window ends, and hostile lengths.
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "stream/chunk_container.h"
#include "stream/coding.h"
#include "stream/four_cc.h"
#include "stream/memory_stream.h"
#include "stream/root_container.h"
#include "support/fixture_builder.h"
#include "support/temp_dir.h"

namespace kiv {
namespace {

using test::Bytes;
using test::chunk;
using test::nested;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Undoes the little-endian packing of makeFourCC, so the text comes out in file order: 0x61746164
// gives the bytes 64 61 74 61, "data".
std::string idText(FourCC id) {
  std::uint8_t b[4];
  encodeU32(b, id);
  return std::string(b, b + 4);
}

// Keeps the chunks seen before a failure apart from the failure itself, so a test can check both
// how far a walk got and whether it ended by exception or by nextChunk() returning false.
struct Walk {
  std::vector<std::pair<std::string, std::int64_t>> chunks;
  bool raised = false;
};

// Goes on from wherever the cursor of `c` stands, since it does not rewind. A container that has
// already been stepped through needs rewind() first, or the chunks before the cursor are missing
// from the result.
Walk walk(ChunkContainer& c) {
  Walk w;
  try {
    while (c.nextChunk())
      w.chunks.emplace_back(idText(c.chunkId()), c.chunkLength());
  } catch (const std::exception&) {
    w.raised = true;
  }
  return w;
}

// The local reference to the memory stream is dropped on return, so from then on the container
// alone keeps the bytes alive.
Ref<RootContainer> openBytes(const Bytes& file) {
  Ref<MemoryStream> m = MemoryStream::create(file);
  return RootContainer::open(*m);  // the container keeps its own reference
}

TEST(FourCCTest, ValueOfTheBytesReadLittleEndian) {
  // The first character lands in the lowest byte: 'd' is 0x64, 'a' 0x61, 't' 0x74. Being a
  // static_assert, it also requires makeFourCC to work at compile time.
  static_assert(makeFourCC("data") == 0x61746164u);
  // The constant must equal what decodeU32 gives for the same four bytes at run time, because
  // identifiers read from a file are compared with such constants.
  EXPECT_EQ(makeFourCC("STMP"),
            decodeU32(reinterpret_cast<const std::uint8_t*>("STMP")));
  EXPECT_NE(makeFourCC("RSID"), makeFourCC("rsid"));
}

// Each case pairs a file with the chunks reported before the walk ends and the way it ends. A
// chunk header takes 12 bytes, a 4-byte identifier and an 8-byte length, and the file header
// before the content takes 16. A chunk is reported as soon as its own header is accepted, even if
// its payload runs past the window; the consequences show only at the following step.
TEST(ContainerWalkTest, TopLevelWalks) {
  struct Case {
    const char* name;
    Bytes file;
    std::vector<std::pair<std::string, std::int64_t>> expected;
    bool raises;
  };
  // 30 bytes of content: 12 + 5 for "aaaa" and 12 + 1 for "bbbb". A content length of 17 therefore
  // ends exactly behind "aaaa" and hides "bbbb".
  const Bytes two =
      test::encode({chunk("aaaa", test::pattern(5)), chunk("bbbb", {9})});
  // The next header lies at payload start + length. With length 1000 that is outside the window,
  // so the walk just ends; with 100 inside a claimed 1 << 20 it is inside the window but past the
  // file, so the read raises. A length of -24 on "back", whose header is at offset 13, would lead
  // to 13 + 12 - 24 = 1, back inside "good". A length of -12 leads to the same header again. For
  // kMax - 20 the payload starts at byte 28 of the file, and 28 + kMax - 20 no longer fits in 64
  // bits.
  std::vector<Case> cases = {
      {"empty content", test::containerFile({}), {}, false},
      {"zero-length chunks",
       test::containerFile(
           {chunk("zero"), chunk("next", {1, 2}), chunk("last")}),
       {{"zero", 0}, {"next", 2}, {"last", 0}},
       false},
      {"header ends exactly at the window's end",
       test::containerFile({chunk("aaaa", {1}), chunk("end!")}),
       {{"aaaa", 1}, {"end!", 0}},
       false},
      {"bytes beyond the content are ignored",
       test::containerFileFromContent(two, "URESFILE", 17),
       {{"aaaa", 5}},
       false},
      {"12 spare bytes hold a chunk",
       test::containerFileFromContent(
           test::concat({two, test::filler(12, 'x')})),
       {{"aaaa", 5}, {"bbbb", 1}, {"xxxx", 0x7878787878787878}},
       false},
      {"negative content length",
       test::containerFileFromContent(two, "URESFILE", -1),
       {},
       false},
      {"header cut short by the end of the file",
       test::containerFileFromContent(test::filler(5), "URESFILE", 40),
       {},
       true},
      {"payload length beyond the window ends the walk",
       test::containerFile(
           {chunk("aaaa", {1}).withLength(1000), chunk("bbbb")}),
       {{"aaaa", 1000}},
       false},
      {"content longer than the file fails at the read",
       test::containerFileFromContent(
           test::encode({chunk("aaaa", {1}).withLength(100)}), "URESFILE",
           1 << 20),
       {{"aaaa", 100}},
       true},
      {"negative payload length",
       test::containerFile(
           {chunk("good", {1}), chunk("back", {1, 2}).withLength(-24)}),
       {{"good", 1}},
       true},
      {"payload length of -12 would hold the walk",
       test::containerFile({chunk("hold", {}).withLength(-12)}),
       {},
       true},
      {"next header position overflows",
       test::containerFile({chunk("wrap", {1}).withLength(kMax - 20)}),
       {},
       true},
      {"largest length",
       test::containerFile({chunk("wrap", {1}).withLength(kMax)}),
       {},
       true},
      {"smallest length",
       test::containerFile(
           {chunk("wrap", {1})
                .withLength(std::numeric_limits<std::int64_t>::min())}),
       {},
       true},
  };
  // 1 to 11 leftover bytes are too few for a 12-byte header, so the walk ends quietly after
  // "bbbb". The case with 12 spare bytes above is the other side of this limit: there they are
  // read as a header.
  for (int k = 1; k <= 11; ++k) {
    cases.push_back({"trailing bytes",
                     test::containerFileFromContent(
                         test::concat({two, test::filler(k, 'x')})),
                     {{"aaaa", 5}, {"bbbb", 1}},
                     false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<RootContainer> root = openBytes(c.file);
    const Walk w = walk(*root);
    EXPECT_EQ(w.chunks, c.expected);
    EXPECT_EQ(w.raised, c.raises);
  }
}

TEST(ContainerWalkTest, EndedWalkStaysEndedUntilRewind) {
  Ref<RootContainer> root =
      openBytes(test::containerFile({chunk("one!", {1}), chunk("two!")}));
  ASSERT_TRUE(root->nextChunk());
  ASSERT_TRUE(root->nextChunk());
  // Asking again must neither restart the walk nor bring back the last chunk; identifier and
  // length stay at zero each time.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(root->nextChunk());
    EXPECT_EQ(root->chunkId(), 0u);
    EXPECT_EQ(root->chunkLength(), 0);
  }
  root->rewind();
  // rewind() puts the cursor before the first chunk, not on it, so there is no current chunk until
  // nextChunk() is called.
  EXPECT_EQ(root->chunkId(), 0u);
  ASSERT_TRUE(root->nextChunk());
  EXPECT_EQ(root->chunkId(), makeFourCC("one!"));
}

TEST(ContainerWalkTest, IdentifiersAreCaseSensitive) {
  Ref<RootContainer> root =
      openBytes(test::containerFile({chunk("rsid", {1})}));
  ASSERT_TRUE(root->nextChunk());
  EXPECT_NE(root->chunkId(), makeFourCC("RSID"));
  EXPECT_EQ(root->chunkId(), makeFourCC("rsid"));
}

TEST(ContainerWalkTest, ZeroLengthChunkOpensEmptyAndTheNextHeaderFollows) {
  Ref<RootContainer> root =
      openBytes(test::containerFile({chunk("zero"), chunk("next", {7, 8})}));
  ASSERT_TRUE(root->nextChunk());
  Ref<ChunkStream> z = root->openChunk();
  EXPECT_EQ(z->size(), 0);
  // 16 bytes of file header and 12 of the chunk's own header.
  EXPECT_EQ(z->windowStart(), 16 + 12);
  ASSERT_TRUE(root->nextChunk());
  Ref<ChunkStream> n = root->openChunk();
  // The empty payload takes no room, so the header of "next" starts at 28, where the window of
  // "zero" starts, and its own payload at 40.
  EXPECT_EQ(n->windowStart(), 16 + 12 + 12);
  std::uint8_t b[2];
  n->read(b, 2);
  EXPECT_EQ(b[0], 7);
  EXPECT_EQ(b[1], 8);
}

// The window's end does not cut a read short, but the position stops there.
TEST(ContainerWalkTest,
     ReadPastThePayloadReturnsTheFollowingBytesAndStopsAtItsEnd) {
  Ref<RootContainer> root = openBytes(
      test::containerFile({chunk("aaaa", {1, 2, 3}), chunk("bbbb", {4})}));
  ASSERT_TRUE(root->nextChunk());
  Ref<ChunkStream> s = root->openChunk();
  s->seek(1);
  std::uint8_t b[6];
  // From position 1 only two payload bytes remain; the other four are the identifier of the next
  // chunk's header. The position is then 3, the payload's size, and not 1 + 6.
  s->read(b, 6);
  EXPECT_EQ(Bytes(b, b + 6), (Bytes{2, 3, 'b', 'b', 'b', 'b'}));
  EXPECT_EQ(s->tell(), 3);
  std::uint8_t all[64];
  s->seek(0);
  // The file has 16 + 15 + 13 = 44 bytes and the payload starts at 28, so only 16 of the 64 bytes
  // asked for exist.
  EXPECT_THROW(s->read(all, 64), std::exception);  // the end of the file
}

TEST(ContainerWalkTest, NestedWalkEndsAtThePayloadEnd) {
  const Bytes file = test::containerFile({
      chunk("lang", {1}),
      nested("STMP", {chunk("data", test::pattern(9)),
                      nested("deep", {chunk("leaf", {5})}), chunk("RSID")}),
      chunk("cmnt", {2, 2}),
  });
  Ref<RootContainer> root = openBytes(file);
  ASSERT_TRUE(root->nextChunk());
  ASSERT_TRUE(root->nextChunk());
  ASSERT_EQ(root->chunkId(), makeFourCC("STMP"));
  Ref<ChunkContainer> stmp = root->openChunkContainer();
  EXPECT_EQ(stmp->chunkId(), 0u);  // a fresh container is rewound
  ASSERT_TRUE(stmp->nextChunk());
  ASSERT_TRUE(stmp->nextChunk());
  Ref<ChunkContainer> deep = stmp->openChunkContainer();
  EXPECT_EQ(walk(*deep).chunks,
            (std::vector<std::pair<std::string, std::int64_t>>{{"leaf", 1}}));
  // The cursor stands on "deep" after the two steps above, and walk() would otherwise report only
  // "RSID".
  stmp->rewind();
  const Walk w = walk(*stmp);
  EXPECT_FALSE(w.raised);
  // The length of "deep" counts the header of its child: 12 + 1 = 13.
  EXPECT_EQ(w.chunks, (std::vector<std::pair<std::string, std::int64_t>>{
                          {"data", 9}, {"deep", 13}, {"RSID", 0}}));
  // The outer walk is not disturbed by the nested ones.
  ASSERT_TRUE(root->nextChunk());
  EXPECT_EQ(root->chunkId(), makeFourCC("cmnt"));
}

TEST(ContainerWalkTest, NestedTrailingBytesEndTheNestedWalkOnly) {
  // The payload is put together by hand so that 7 stray bytes, too few for a header, can follow
  // "data". They belong to the length of STMP, 13 + 7 = 20, which is how the outer walk steps over
  // them to "cmnt".
  test::Chunk stmp = chunk(
      "STMP",
      test::concat({test::encode(chunk("data", {1})), test::filler(7, 'z')}));
  Ref<RootContainer> root =
      openBytes(test::containerFile({stmp, chunk("cmnt")}));
  ASSERT_TRUE(root->nextChunk());
  Ref<ChunkContainer> inner = root->openChunkContainer();
  EXPECT_EQ(walk(*inner).chunks,
            (std::vector<std::pair<std::string, std::int64_t>>{{"data", 1}}));
  ASSERT_TRUE(root->nextChunk());
  EXPECT_EQ(root->chunkId(), makeFourCC("cmnt"));
}

// The length of -12 cancels the header's 12 bytes, so the next header would be "loop" itself. The
// walk raises before reporting it, which leaves "data" as the one chunk recorded.
TEST(ContainerWalkTest, HostileNestedLengthEndsTheNestedWalk) {
  test::Chunk inner =
      nested("STMP", {chunk("data", {1}), chunk("loop").withLength(-12)});
  Ref<RootContainer> root = openBytes(test::containerFile({inner}));
  ASSERT_TRUE(root->nextChunk());
  Ref<ChunkContainer> c = root->openChunkContainer();
  const Walk w = walk(*c);
  EXPECT_TRUE(w.raised);
  EXPECT_EQ(w.chunks.size(), 1u);
}

TEST(RootContainerTest, OpenReadsTheHeaderAtTheStreamPosition) {
  Bytes bytes = test::filler(5, 0xEE);
  const Bytes file = test::containerFile({chunk("aaaa", {1})}, "OTHERSIG");
  bytes.insert(bytes.end(), file.begin(), file.end());
  Ref<MemoryStream> m = MemoryStream::create(bytes);
  // The position matters: open() takes the 16 header bytes from where the stream stands, here
  // behind 5 filler bytes. The window then starts at 5 + 16 = 21.
  m->seek(5);
  Ref<RootContainer> root = RootContainer::open(*m);
  m.reset();  // the container holds its own reference
  EXPECT_STREQ(root->signature(), "OTHERSIG");
  EXPECT_EQ(root->windowStart(), 21);
  EXPECT_EQ(root->size(), 13);
  EXPECT_EQ(walk(*root).chunks.size(), 1u);
}

TEST(RootContainerTest, SignatureStopsAtTheFirstZeroByte) {
  Bytes file = test::containerFile({});
  file[2] = 0;
  // A changed byte behind the zero, which must not show up in the signature.
  file[5] = 'Q';
  Ref<RootContainer> root = openBytes(file);
  EXPECT_STREQ(root->signature(), "UR");
}

TEST(RootContainerTest, ChildrenOutliveTheirHoldersAndReleaseInAnyOrder) {
  Ref<RootContainer> root = openBytes(test::containerFile(
      {nested("STMP", {chunk("data", {4, 5})}), chunk("tail", {6})}));
  ASSERT_TRUE(root->nextChunk());
  Ref<ChunkContainer> stmp = root->openChunkContainer();
  ASSERT_TRUE(stmp->nextChunk());
  Ref<ChunkStream> data = stmp->openChunk();
  // A second stream over the same chunk, with its own position. It must still read after the first
  // one is released.
  Ref<ChunkStream> data2 = stmp->openChunk();
  root.reset();
  stmp.reset();  // both containers stay alive through their children
  std::uint8_t b[2];
  data->read(b, 2);
  EXPECT_EQ(b[1], 5);
  data.reset();
  data2->seek(0);
  data2->read(b, 1);
  EXPECT_EQ(b[0], 4);
}

class OpenContainerFileTest : public testing::Test {
 protected:
  test::TempDir dir_;
};

TEST_F(OpenContainerFileTest, OpensAndClosesWithTheLastStream) {
  const auto path =
      dir_.writeFile("a.kivLang", test::containerFile({chunk("lang", {1, 2})}));
  // Counted once the file is written, so that only the container's own descriptor makes a
  // difference. A negative count turns the descriptor checks off.
  const int before = test::openDescriptorCount();
  {
    Ref<RootContainer> root = openContainerFile(test::widePath(path).c_str());
    EXPECT_STREQ(root->signature(), "URESFILE");
    ASSERT_TRUE(root->nextChunk());
    Ref<ChunkStream> lang = root->openChunk();
    // The chunk stream is now the last holder; the descriptor must stay open for it and close at
    // the end of this block.
    root.reset();
    if (before >= 0) {
      EXPECT_EQ(test::openDescriptorCount(), before + 1);
    }
    std::uint8_t b[2];
    lang->read(b, 2);
    EXPECT_EQ(b[1], 2);
  }
  if (before >= 0) {
    EXPECT_EQ(test::openDescriptorCount(), before);
  }
}

// Opening needs the whole 16-byte header, so 15 bytes fall one short. Each failed attempt must
// leave the descriptor count as it was, including those where the file exists and could be opened
// before the header read failed.
TEST_F(OpenContainerFileTest, FailuresRaiseAndLeaveNoHandleOpen) {
  struct Case {
    const char* name;
    std::optional<Bytes> file;  // none: no file at that path
  };
  const Case cases[] = {
      {"missing", std::nullopt},
      {"empty", Bytes{}},
      {"signature only", test::ascii("URESFILE")},
      {"15 bytes", test::filler(15, 'U')},
  };
  const int before = test::openDescriptorCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir_.path() / (std::string(c.name) + ".kivLang");
    if (c.file) dir_.writeFile(path.filename().string(), *c.file);
    EXPECT_THROW(openContainerFile(test::widePath(path).c_str()),
                 std::exception);
    if (before >= 0) {
      EXPECT_EQ(test::openDescriptorCount(), before);
    }
  }
}

// The signature is handed to the caller as found; opening does not compare it with an expected
// one.
TEST_F(OpenContainerFileTest, AnotherSignatureOpens) {
  const auto path =
      dir_.writeFile("b.kivLang", test::containerFile({}, "NOTMINE!"));
  Ref<RootContainer> root = openContainerFile(test::widePath(path).c_str());
  EXPECT_STREQ(root->signature(), "NOTMINE!");
  EXPECT_FALSE(root->nextChunk());
}

// Three bytes into a two-byte payload would also make the chunk grow. The write has to raise, and
// the block ends before the file is compared, so that releasing the streams is covered too and
// must not have changed a byte.
TEST_F(OpenContainerFileTest, TheFileIsOpenedForReadingOnly) {
  const Bytes file = test::containerFile({chunk("lang", {1, 2})});
  const auto path = dir_.writeFile("c.kivLang", file);
  {
    Ref<RootContainer> root = openContainerFile(test::widePath(path).c_str());
    ASSERT_TRUE(root->nextChunk());
    Ref<ChunkStream> lang = root->openChunk();
    const std::uint8_t b[3] = {1, 2, 3};
    EXPECT_THROW(lang->write(b, 3), std::exception);
  }
  EXPECT_EQ(test::readFileBytes(path), file);
}

}  // namespace
}  // namespace kiv
