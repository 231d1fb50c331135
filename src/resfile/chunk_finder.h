// SPDX-License-Identifier: MIT
// ChunkFinder: picks chunks of one kind out of a container, optionally
// filtered by the language and the id that their content declares.
//
// The finder holds one reference on the container it walks and has no
// cursor of its own: it moves the container's cursor, which anything else
// walking the same container shares. A finder lives for one walk.
//
// Filters: a chunk kind (required); an id `rsid` (null for none); a
// language tag text `langTag` (null for none) with an integer match mode,
// taken by matchModeFromValue (tags/lang_tag.h: 1, 2, 4 and 6 are the modes
// of LangTag::matches, every other value counts as 2). A chunk passes when
// both filters pass on its content, read as a nested chunk sequence:
//   language: content without a "lang" sub-chunk (as LangChunk::readNext
//     finds them: past "RSID", up to the first other kind) passes; else some
//     "lang" sub-chunk's tag must match the given tag under the mode;
//   id: content without an "RSID" sub-chunk fails; else some "RSID"
//     sub-chunk (as RsidChunk::readNext finds them) must hold the given id,
//     ASCII letters compared without regard to case.
// The id test runs only when the language test passed.
#pragma once

#include <cstdint>

#include "platform/text.h"
#include "stream/chunk_container.h"
#include "stream/chunk_stream.h"
#include "stream/four_cc.h"
#include "stream/ref.h"

namespace kiv {

class ChunkFinder {
 public:
  // Takes over the given reference on the container.
  // REQUIRES: container is not null.
  explicit ChunkFinder(Ref<ChunkContainer> container);
  ChunkFinder(ChunkFinder&&) noexcept = default;
  ChunkFinder& operator=(ChunkFinder&&) noexcept = default;
  ChunkFinder(const ChunkFinder&) = delete;
  ChunkFinder& operator=(const ChunkFinder&) = delete;
  ~ChunkFinder() = default;

  // Moves the cursor on to the next chunk of kind fourcc whose content passes
  // both filters: true with the cursor on it, false with the cursor at the
  // end. Raises the generic failure when a read fails (streams opened for a
  // filter test are released first).
  bool findNext(FourCC fourcc, const WChar* rsid, const WChar* langTag,
                std::int32_t mode);
  // rewind() on the container, then findNext.
  bool rewindAndFind(FourCC fourcc, const WChar* rsid, const WChar* langTag,
                     std::int32_t mode);

  // The current chunk's payload; REQUIRES: the cursor stands on a chunk.
  Ref<ChunkStream> openStream();
  // The current chunk's payload as a nested container, cursor rewound.
  // REQUIRES: the cursor stands on a chunk.
  Ref<ChunkContainer> openContainer();
  // A finder over openContainer(), holding the only reference to it.
  // REQUIRES: the cursor stands on a chunk.
  ChunkFinder finderForChunk();

  // The filter tests, run on a finder over a chunk's content. Both rewind
  // the container first.
  bool matchesLang(const WChar* langTag, std::int32_t mode);
  bool matchesRsid(const WChar* rsid);

  // The container the finder walks; valid while the finder holds it.
  ChunkContainer& container() const { return *container_; }

 private:
  Ref<ChunkContainer> container_;
};

// True when a and b hold the same units, ASCII letters compared without
// regard to case; every other unit must be the same value.
// REQUIRES: both zero-terminated, not null.
bool equalsAsciiCaseBlind(const WChar* a, const WChar* b);

}  // namespace kiv
