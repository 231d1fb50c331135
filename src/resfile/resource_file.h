// SPDX-License-Identifier: MIT
// ResourceFile: one language file in memory, its header and string table.
//
// The catalog scan makes a short-lived one per candidate file and calls
// openHeader; the manager keeps one for the current language and calls
// load. The file is open only inside those two calls. Nothing copies a
// ResourceFile.
#pragma once

#include <cstdint>

#include "platform/text.h"
#include "resfile/header_chunks.h"
#include "resfile/lang_file_header.h"
#include "resfile/plural_rule.h"
#include "resfile/string_table.h"
#include "stream/chunk_container.h"
#include "stream/ref.h"
#include "stream/root_container.h"
#include "tags/lang_tag.h"

namespace kiv {

class ResourceFile {
 public:
  // Empty header records and an empty table of 1000 chains.
  ResourceFile() = default;
  ResourceFile(const ResourceFile&) = delete;
  ResourceFile& operator=(const ResourceFile&) = delete;
  ~ResourceFile() = default;

  // Opens the file read-only, checks its signature (kLangFileSignature) and
  // reads its header (readHeader); the table is not touched. The file is
  // closed on every path. Raises the generic failure when the file cannot
  // be opened, the signature differs (the header is then untouched) or a
  // read fails (the header then holds what was read before it).
  void openHeader(const WChar* path);
  // The same for a file location (see FileLocation).
  void openHeader(const FileLocation& file);

  // openHeader's steps, then the string tables: for each top-level "STMP"
  // chunk in file order, its first "data" sub-chunk, if any, is loaded into
  // the table, each replacing the previous contents. Top-level "data"
  // chunks are never loaded. A file without any such payload leaves the
  // table as it was. On a failure everything opened is released; the table
  // then holds its old contents (no payload started), the complete records
  // of the payload being read, or those of the last payload completed.
  // The plural rule is first made the default, then taken from the first
  // top-level "plfm" chunk when there is one and it parses (a rule that
  // does not parse leaves the default; see PluralRule). `spare` is offered
  // to the first payload's load (StringTable::loadData).
  void load(const WChar* path, StringTable::Memory spare = {});

  // Resets the three header records and reads them again from container
  // (LangFileHeader::read). Leaves the container rewound, which load
  // relies on.
  // REQUIRES: the container's cursor stands before its first chunk.
  void readHeader(ChunkContainer& container);

  // The header texts. Never null: an absent field gives a static empty
  // string. Valid until the next openHeader, load or destruction.
  const WChar* getAppId() const { return header_.getAppId(); }
  const WChar* getComment() const { return header_.getComment(); }
  const WChar* getNativeLangName() const { return header_.getNativeLangName(); }
  const WChar* getNativeSubLangName() const {
    return header_.getNativeSubLangName();
  }
  // The file's language tag (the tag of the empty text when there is none).
  const LangTag& getLangTag() const { return header_.getLangTag(); }
  // Exchanges the file's language tag with `other`, without a copy or an
  // allocation: a reader that keeps only the tag takes it over this way.
  void swapLangTag(LangTag& other) noexcept { header_.swapLangTag(other); }

  // The plural rule of the last load (the default rule before any).
  const PluralRule& getPluralRule() const { return pluralRule_; }
  // Whether the last load met a top-level "plfm" chunk, whatever it held.
  bool hasPluralRuleChunk() const { return hasPluralRuleChunk_; }

  // Whether `entry`, an entry of this file's table, is a plural message:
  // its default string has a zero unit inside (msgid, 0, msgid_plural), or
  // the file has a "plfm" chunk and its local string has a zero unit
  // inside (its forms). Every other record holds one text.
  bool isPluralMessage(const StringEntry* entry) const;
  // The same for a caller that has looked for a zero unit inside the local
  // string already (localHasZero: whether there is one).
  bool isPluralMessage(const StringEntry* entry, bool localHasZero) const;

  StringTable& getStringTable() { return table_; }
  const StringTable& getStringTable() const { return table_; }

  // The header records as read.
  const LangChunk& langChunk() const { return header_.langChunk(); }
  const AppIdChunk& appIdChunk() const { return header_.appIdChunk(); }
  const CommentChunk& commentChunk() const { return header_.commentChunk(); }

 private:
  LangFileHeader header_;
  StringTable table_;
  PluralRule pluralRule_;
  bool hasPluralRuleChunk_ = false;
};

// Sets `rule` from the first top-level "plfm" chunk of container, when
// there is one small enough to be a rule (see PluralFormsChunk), and
// rewinds the container; the rule is left as it is without such a chunk,
// and made the default when the walk meets damage (the generic failure is
// absorbed; running out of memory is not). True when the walk met a "plfm"
// chunk (one too large to be read included); false without one and after
// damage.
// REQUIRES: the container's cursor stands before its first chunk.
bool readPluralRule(ChunkContainer& container, PluralRule& rule);

}  // namespace kiv
