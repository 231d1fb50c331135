// SPDX-License-Identifier: MIT
// LangFileHeader: the three header records of a language file, by
// themselves.
//
// The catalog scan needs nothing of a file but these; a ResourceFile holds
// one beside its string table and plural rule, so that a header read alone
// builds neither.
#pragma once

#include "platform/text.h"
#include "resfile/header_chunks.h"
#include "stream/chunk_container.h"
#include "stream/file_stream.h"
#include "stream/ref.h"
#include "stream/root_container.h"
#include "tags/lang_tag.h"

namespace kiv {

// Opens the language file at path read-only (openContainerFile) and checks
// its signature (kLangFileSignature). The container holds the only
// reference on the file, which closes when the container and every stream
// opened from it are released. Raises the generic failure when the file
// cannot be opened, its header cannot be read or the signature differs; no
// handle stays open then.
// REQUIRES: path is not null and zero-terminated.
Ref<RootContainer> openLangFile(const WChar* path);
Ref<RootContainer> openLangFile(const FileLocation& file);

class LangFileHeader {
 public:
  // Empty records: every text absent, the tag of the empty text.
  LangFileHeader() = default;

  // Opens the language file read-only (openLangFile: its signature is
  // checked) and reads its records (read). The file is closed on every
  // path. Raises the generic failure when the file cannot be opened, the
  // signature differs (the records are then untouched) or a read fails
  // (the records then hold what was read before it).
  void open(const WChar* path);
  // The same for a file location (see FileLocation).
  void open(const FileLocation& file);

  // Resets the three records and reads them again from container: "lang"
  // from the first chunk on (passing "RSID" chunks only), then "apid" and
  // "cmnt" anywhere (the first of each kind). Leaves the container rewound,
  // which a load that goes on with the string tables relies on.
  // REQUIRES: the container's cursor stands before its first chunk.
  void read(ChunkContainer& container);

  // The texts. Never null: an absent field gives a static empty string.
  // Valid until the next open, read or destruction.
  const WChar* getAppId() const { return orEmpty(appId_.appId); }
  const WChar* getComment() const { return orEmpty(comment_.comment); }
  const WChar* getNativeLangName() const {
    return orEmpty(lang_.nativeLangName);
  }
  const WChar* getNativeSubLangName() const {
    return orEmpty(lang_.nativeSubLangName);
  }
  // The file's language tag (the tag of the empty text when there is none).
  const LangTag& getLangTag() const { return lang_.tag; }
  // Exchanges the file's language tag with `other`, without a copy or an
  // allocation: a reader that keeps only the tag takes it over this way.
  void swapLangTag(LangTag& other) noexcept { lang_.tag.swap(other); }

  // The records as read.
  const LangChunk& langChunk() const { return lang_; }
  const AppIdChunk& appIdChunk() const { return appId_; }
  const CommentChunk& commentChunk() const { return comment_; }

 private:
  static const WChar* orEmpty(const WBuffer& value) {
    return value.isAbsent() ? u"" : value.text();
  }

  LangChunk lang_;
  AppIdChunk appId_;
  CommentChunk comment_;
};

}  // namespace kiv
