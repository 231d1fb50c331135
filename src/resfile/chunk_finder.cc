// SPDX-License-Identifier: MIT
#include "resfile/chunk_finder.h"

#include <utility>

#include "resfile/header_chunks.h"
#include "tags/lang_tag.h"

namespace kiv {
// Steps through a container and stops at chunks whose nested content passes the language and id
// filters. findNext opens each candidate as its own container and tests it through a temporary
// finder, so the outer cursor stays on the candidate. Both tests rewind the container they run on,
// so calling them in mid-walk loses the place.
bool equalsAsciiCaseBlind(const WChar* a, const WChar* b) {
  for (;; ++a, ++b) {
    if (asciiLower(*a) != asciiLower(*b)) return false;
    if (*a == 0) return true;
  }
}

ChunkFinder::ChunkFinder(Ref<ChunkContainer> container)
    : container_(std::move(container)) {}

bool ChunkFinder::findNext(FourCC fourcc, const WChar* rsid,
                           const WChar* langTag, std::int32_t mode) {
  while (container_->nextChunk()) {
    if (container_->chunkId() != fourcc) continue;
    // With no filter the content is never opened, so it need not be a chunk sequence.
    if (!rsid && !langTag) return true;
    ChunkFinder content(container_->openChunkContainer());
    if (content.matchesLang(langTag, mode) && content.matchesRsid(rsid)) {
      return true;
    }
  }
  return false;
}

bool ChunkFinder::rewindAndFind(FourCC fourcc, const WChar* rsid,
                                const WChar* langTag, std::int32_t mode) {
  container_->rewind();
  return findNext(fourcc, rsid, langTag, mode);
}

Ref<ChunkStream> ChunkFinder::openStream() { return container_->openChunk(); }

Ref<ChunkContainer> ChunkFinder::openContainer() {
  return container_->openChunkContainer();
}

ChunkFinder ChunkFinder::finderForChunk() {
  return ChunkFinder(openContainer());
}

bool ChunkFinder::matchesLang(const WChar* langTag, std::int32_t mode) {
  if (!langTag) return true;
  container_->rewind();
  LangChunk lang;
  // Content that declares no language suits every request.
  if (!lang.readNext(*container_)) return true;
  const LangTag wanted(langTag);
  do {
    if (lang.tag.matches(wanted, matchModeFromValue(mode))) return true;
  } while (lang.readNext(*container_));
  return false;
}

bool ChunkFinder::matchesRsid(const WChar* rsid) {
  if (!rsid) return true;
  container_->rewind();
  RsidChunk record;
  if (!record.readNext(*container_)) return false;
  do {
    // An absent id matches nothing, not even an empty rsid.
    if (!record.rsid.isAbsent() &&
        equalsAsciiCaseBlind(record.rsid.text(), rsid)) {
      return true;
    }
  } while (record.readNext(*container_));
  return false;
}

}  // namespace kiv
