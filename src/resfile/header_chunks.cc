// SPDX-License-Identifier: MIT
#include "resfile/header_chunks.h"

#include <utility>

#include "resfile/chunk_ids.h"

namespace kiv {
namespace {

// Finds and reads the small header records of a language file. Each readNext gives scanTo a rule
// that sorts chunk kinds into read, pass or stop, then loads the strings of the chunk where the
// cursor halted. Strings go into locals and are moved into the fields only once the whole read has
// succeeded, so a failing read leaves the record's old values. The shared container cursor only
// moves forward here, so a caller wanting an earlier chunk must rewind first.
enum class Step { kRead, kPass, kStop };

// Moves the cursor on until `rule` says read or stop; true at a chunk to
// read, false when the rule stops or the sequence ends.
template <class Rule>
bool scanTo(ChunkContainer& container, Rule rule) {
  while (container.nextChunk()) {
    switch (rule(container.chunkId())) {
      case Step::kRead:
        return true;
      case Step::kPass:
        break;
      case Step::kStop:
        // The cursor stays on the chunk that stopped the scan, and a further scan begins after it.
        return false;
    }
  }
  return false;
}

}  // namespace

bool LangChunk::readNext(ChunkContainer& container) {
  const bool found = scanTo(container, [](FourCC id) {
    if (id == kLangId) return Step::kRead;
    // In "RSID", "lang", "data" the first call passes the id and reads the language; a second call
    // stops at "data" and returns false.
    return id == kRsidId ? Step::kPass : Step::kStop;
  });
  if (!found) return false;
  readCurrent(container);
  return true;
}

void LangChunk::readCurrent(ChunkContainer& container) {
  WBuffer text, langName, subLangName;
  readChunkStrings(container, text, langName, subLangName);
  // An absent tag text gives the tag of the empty text.
  LangTag parsed(text.isAbsent() ? u"" : text.text());
  // The tag is built from text before text is moved away below.
  tag = std::move(parsed);
  tagText = std::move(text);
  nativeLangName = std::move(langName);
  nativeSubLangName = std::move(subLangName);
}

void LangChunk::reset() {
  tag.parse(u"");
  tagText.reset();
  nativeLangName.reset();
  nativeSubLangName.reset();
}

bool AppIdChunk::readNext(ChunkContainer& container) {
  const bool found = scanTo(container, [](FourCC id) {
    return id == kApidId ? Step::kRead : Step::kPass;
  });
  if (!found) return false;
  readCurrent(container);
  return true;
}

void AppIdChunk::readCurrent(ChunkContainer& container) {
  WBuffer id, extra;
  readChunkStrings(container, id, extra);
  appId = std::move(id);
  appExtra = std::move(extra);
}

void AppIdChunk::reset() {
  appId.reset();
  appExtra.reset();
}

bool CommentChunk::readNext(ChunkContainer& container) {
  const bool found = scanTo(container, [](FourCC id) {
    return id == kCmntId ? Step::kRead : Step::kPass;
  });
  if (!found) return false;
  readCurrent(container);
  return true;
}

void CommentChunk::readCurrent(ChunkContainer& container) {
  WBuffer text;
  readChunkStrings(container, text);
  comment = std::move(text);
}

void CommentChunk::reset() { comment.reset(); }

bool PluralFormsChunk::readNext(ChunkContainer& container) {
  const bool found = scanTo(container, [](FourCC id) {
    return id == kPlfmId ? Step::kRead : Step::kPass;
  });
  if (!found) return false;
  // An oversized rule is refused before its strings are read: the old rule stays, and the cursor
  // rests on that chunk.
  if (container.chunkLength() > kMaxPayload) return false;
  WBuffer text;
  readChunkStrings(container, text);
  rule = std::move(text);
  return true;
}

void PluralFormsChunk::reset() { rule.reset(); }

bool RsidChunk::readNext(ChunkContainer& container) {
  const bool found = scanTo(container, [](FourCC id) {
    // Only ids at the cursor count: in "RSID", "RSID", "lang" two calls succeed and the third
    // returns false.
    return id == kRsidId ? Step::kRead : Step::kStop;
  });
  if (!found) return false;
  WBuffer text;
  readChunkStrings(container, text);
  rsid = std::move(text);
  return true;
}

void RsidChunk::reset() { rsid.reset(); }

}  // namespace kiv
