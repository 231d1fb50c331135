// SPDX-License-Identifier: MIT
// The header records of a language file: one per header chunk kind.
//
// Each record starts empty (every string absent; LangChunk's tag the parse
// of the empty text) and is filled by readNext, which walks a container from
// where its cursor stands under the record's scanning rule:
//
//   record        own kind      "RSID"       any other kind
//   LangChunk     read, true    pass over    stop, false
//   AppIdChunk    read, true    pass over    pass over
//   CommentChunk  read, true    pass over    pass over
//   RsidChunk     read, true    (own kind)   stop, false ("lang" included)
//   PluralFormsChunk  read, true  pass over  pass over
//
// On true the cursor stays on the chunk read; on false the record is as it
// was and the cursor stands where the scan ended. A payload is read in full
// before the record changes, so a failed read also leaves the record as it
// was; the payload stream is released on every path. readCurrent reads
// the chunk the cursor stands on, of the record's kind, under the same
// rule for failures, without moving the cursor.
#pragma once

#include <cstdint>

#include "resfile/wbuffer.h"
#include "stream/chunk_container.h"
#include "stream/chunk_stream.h"
#include "stream/ref.h"
#include "stream/span_stream.h"
#include "tags/lang_tag.h"

namespace kiv {

// Header payloads up to this size are read with one call and parsed from
// memory.
inline constexpr std::int64_t kSmallPayloadSize = 512;

// Reads the payload of the container's current chunk as consecutive counted
// strings, one into each of `values` in order (WBuffer::readCounted). The
// payload stream is released on every path; after a failure the values
// before the one that failed hold what was read. A small payload is read
// whole first and parsed from memory, with the same results; when that
// read fails, the strings are read one by one from the payload, so that a
// failure leaves the values exactly as reading them one by one does.
// REQUIRES: the cursor stands on a chunk.
template <class... Values>
void readChunkStrings(ChunkContainer& container, Values&... values) {
  Ref<ChunkStream> payload = container.openChunk();
  const std::int64_t size = payload->size();
  if (size > 0 && size <= kSmallPayloadSize) {
    std::uint8_t bytes[kSmallPayloadSize];
    bool whole = true;
    try {
      payload->read(bytes, static_cast<std::int32_t>(size));
    } catch (...) {
      whole = false;
    }
    if (whole) {
      SpanStream span(bytes, size);
      (values.readCounted(span), ...);
      return;
    }
    payload->seek(0);
  }
  (values.readCounted(*payload), ...);
}

// "lang": tag text, native language name, native sub-language name.
struct LangChunk {
  LangTag tag;  // parsed from tagText (the empty text when absent)
  WBuffer tagText;
  WBuffer nativeLangName;
  WBuffer nativeSubLangName;

  bool readNext(ChunkContainer& container);
  void readCurrent(ChunkContainer& container);
  void reset();
};

// "apid": the application id, then a second string stored as is.
struct AppIdChunk {
  WBuffer appId;
  WBuffer appExtra;

  bool readNext(ChunkContainer& container);
  void readCurrent(ChunkContainer& container);
  void reset();
};

// "cmnt": the comment.
struct CommentChunk {
  WBuffer comment;

  bool readNext(ChunkContainer& container);
  void readCurrent(ChunkContainer& container);
  void reset();
};

// "plfm": the plural rule's text. A payload larger than any rule the
// library accepts (kMaxPayload bytes) is not read: readNext then answers
// false with the cursor on it and the record absent, so a hostile length
// never makes the reader allocate for it.
struct PluralFormsChunk {
  static constexpr std::int64_t kMaxPayload = 4 + 2 * (4096 + 1);
  WBuffer rule;

  bool readNext(ChunkContainer& container);
  void reset();
};

// "RSID": an id.
struct RsidChunk {
  WBuffer rsid;

  bool readNext(ChunkContainer& container);
  void reset();
};

}  // namespace kiv
