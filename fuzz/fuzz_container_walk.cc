// SPDX-License-Identifier: MIT
// Fuzz target: the container walk at every depth.
//
// The input is a whole container file in memory. Every chunk of every level
// is opened both as a plain stream and as a nested container; each plain
// stream is read to its end and past it (a chunk stream's reads run on into
// the bytes behind its payload until the end of the file), and each nested
// container is walked in turn. Failures of the library are the generic
// exception and end that branch; anything else (a crash, a sanitizer
// report, a walk that does not move forward, a hang) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "stream/chunk_container.h"
#include "stream/chunk_stream.h"
#include "stream/memory_stream.h"
#include "stream/root_container.h"

namespace {

constexpr int kMaxDepth = 12;

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

void readAll(kiv::ChunkStream& s, std::int64_t fileSize) {
  const std::int64_t len = s.size();
  if (len < 0) finding("negative payload length reported");
  // Read the payload in pieces, then once more past its end.
  std::vector<std::uint8_t> buf(4096);
  std::int64_t left = len < fileSize ? len : fileSize;
  while (left > 0) {
    const std::int32_t n = static_cast<std::int32_t>(left < 4096 ? left : 4096);
    s.read(buf.data(), n);
    left -= n;
  }
  if (s.tell() > len) finding("position beyond the payload after a read");
  s.read(buf.data(), 16);
  if (s.tell() > len) finding("position beyond the payload after a read");
}

void walk(kiv::ChunkContainer& c, std::int64_t fileSize, int depth) {
  // Every chunk reported takes at least its 12 header bytes of the file,
  // each of them read from it: more chunks than that means the walk went
  // back or stood still.
  const std::int64_t maxChunks = fileSize / 12 + 2;
  // The root is walked twice (after a rewind); nested walks once, so that
  // the work stays linear in the depth.
  const int passes = depth == 0 ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    std::int64_t chunks = 0;
    c.rewind();
    while (c.nextChunk()) {
      if (++chunks > maxChunks) finding("chunk walk does not move forward");
      (void)c.chunkId();
      const std::int64_t len = c.chunkLength();
      try {
        kiv::Ref<kiv::ChunkStream> s = c.openChunk();
        if (s->size() != len) finding("opened chunk differs from its header");
        readAll(*s, fileSize);
      } catch (const std::exception&) {
      }
      if (depth < kMaxDepth) {
        try {
          kiv::Ref<kiv::ChunkContainer> inner = c.openChunkContainer();
          walk(*inner, fileSize, depth + 1);
        } catch (const std::exception&) {
        }
      }
    }
    // At the end the walk stays at the end.
    if (c.nextChunk()) finding("walk restarted after its end");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  kiv::Ref<kiv::MemoryStream> file =
      kiv::MemoryStream::create(std::vector<std::uint8_t>(data, data + size));
  try {
    kiv::Ref<kiv::RootContainer> root = kiv::RootContainer::open(*file);
    (void)root->signature();
    walk(*root, static_cast<std::int64_t>(size), 0);
  } catch (const std::exception&) {
  }
  if (file->bytes().size() != size) finding("reading changed the file");
  return 0;
}
