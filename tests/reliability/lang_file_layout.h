// SPDX-License-Identifier: MIT
// Language files as bytes, for the damage tests, the allocation-failure
// tests and the fuzzers' seeds.
//
// This builder is independent of the library on purpose, and must stay so:
// buildLangFile writes a language file from plain values with its own
// encoding code, not through the library's writer (src/resfile) nor the
// test-support builders, so that a fault in the library's writer cannot
// hide a fault in its reader, and the reliability tests check the reader
// against a second, separate account of the format. Only plain value types
// (Bytes, the record struct) are shared with tests/support. findLayout
// walks any language file (an example, a built one) on its own and reports
// where its length and count fields and its headers lie, which is what the
// damage tests change byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/fixture_builder.h"

namespace kiv::reliability {

using Bytes = test::Bytes;

// One record of a "data" payload; an empty optional is an absent string.
using SampleRecord = test::StringRecord;

// One "STMP" chunk: optional "RSID" and "lang" sub-chunks, then "data".
struct SampleTable {
  std::optional<std::u16string> rsid;
  std::optional<std::u16string> langTag;
  std::vector<SampleRecord> records;
};

// A whole language file, written as "lang", "apid", "cmnt", "plfm", then
// the "STMP" chunks (a missing optional leaves its chunk out).
struct SampleLanguage {
  std::optional<std::u16string> tag;
  std::u16string nativeLangName;
  std::u16string nativeSubLangName;
  std::optional<std::u16string> appId;
  std::optional<std::u16string> comment;
  std::optional<std::u16string> pluralForms;  // the plural rule's text
  std::vector<SampleTable> tables;
};

Bytes buildLangFile(const SampleLanguage& language);

// A few languages with the features that matter to a reader: absent and
// empty strings, an "RSID" before "lang", two "STMP" parts, an unknown
// chunk between the header chunks, a string table that grows past its
// first bucket count (when `large` is set), plural messages with and
// without a plural rule.
std::vector<SampleLanguage> sampleLanguages(bool large);

// What a field of a language file holds.
enum class FieldKind {
  kSignature,      // 8 bytes at offset 0
  kContentLength,  // 8 bytes: the file header's content length
  kChunkId,        // 4 bytes
  kChunkLength,    // 8 bytes: a chunk's payload length
  kStringCount,    // 4 bytes: a counted string's count
  kRecordCount,    // 4 bytes: a "data" payload's record count
};

struct Field {
  FieldKind kind;
  std::size_t offset;  // of the field's first byte in the file
  std::size_t width;   // 4 or 8
  // For a length field: the offset of the chunk header it belongs to,
  // relative to the start of the window (content or payload) that holds
  // it, so that a value can be chosen that points the walk back to that
  // header or to the window's start.
  std::int64_t headerOffsetInWindow = 0;
};

struct Layout {
  std::vector<Field> fields;              // in file order
  std::vector<std::u16string> stringIds;  // every record id met (present)
  std::u16string tag;                     // the first top-level "lang" tag
  bool complete = false;                  // the walk met no inconsistency
};

// Walks a language file without the library. Stops, with complete false, at
// the first field that does not fit its window; what was found until then
// is kept.
Layout findLayout(const Bytes& file);

// Little-endian helpers.
void putU32(Bytes& out, std::uint32_t v);
void putI64(Bytes& out, std::int64_t v);
void storeLE(Bytes& file, std::size_t offset, std::size_t width,
             std::uint64_t v);

}  // namespace kiv::reliability
