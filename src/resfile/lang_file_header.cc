// SPDX-License-Identifier: MIT
#include "resfile/lang_file_header.h"

#include <cstring>
#include <utility>

#include "platform/failure.h"
#include "resfile/chunk_ids.h"
#include "resfile/lang_file_format.h"
#include "stream/root_container.h"

namespace kiv {

Ref<RootContainer> openLangFile(const WChar* path) {
  FileLocation file;
  file.path = path;
  return openLangFile(file);
}

Ref<RootContainer> openLangFile(const FileLocation& file) {
  Ref<RootContainer> root = openContainerFile(file);
  if (std::memcmp(root->signature(), kLangFileSignature,
                  sizeof kLangFileSignature) != 0) {
    raiseFailure();
  }
  return root;
}

namespace {

// The three records of LangFileHeader::read in one walk: "lang" under its rule
// (read at the first chunk on, passing "RSID", up to the first other kind),
// "apid" and "cmnt" the first of each kind anywhere. The walk ends once nothing
// is left to find. The three walks of the rules visit no chunk this one does
// not and read the same payloads, so on success the records are theirs.
// REQUIRES: the container's cursor stands before its first chunk; the
// records are reset.
void readHeaderInOneWalk(ChunkContainer& container, LangChunk& lang,
                         AppIdChunk& appId, CommentChunk& comment) {
  bool langOpen = true, appIdOpen = true, commentOpen = true;
  while ((langOpen || appIdOpen || commentOpen) && container.nextChunk()) {
    const FourCC id = container.chunkId();
    if (langOpen && id != kRsidId) {
      if (id == kLangId) lang.readCurrent(container);
      langOpen = false;
    }
    if (appIdOpen && id == kApidId) {
      appId.readCurrent(container);
      appIdOpen = false;
    }
    if (commentOpen && id == kCmntId) {
      comment.readCurrent(container);
      commentOpen = false;
    }
  }
}

}  // namespace

void LangFileHeader::read(ChunkContainer& container) {
  // A header costs one walk. Damage met on the way must leave the records
  // as the three walks leave them, each record reset only when its own
  // walk starts: the "apid" and "cmnt" records are kept apart until the
  // walk succeeds, and a walk that fails gives way to the three walks,
  // which meet the damage themselves.
  lang_.reset();
  AppIdChunk appId;
  CommentChunk comment;
  bool walked = true;
  try {
    readHeaderInOneWalk(container, lang_, appId, comment);
  } catch (...) {
    walked = false;
  }
  container.rewind();
  if (walked) {
    appId_ = std::move(appId);
    comment_ = std::move(comment);
    return;
  }
  lang_.reset();
  lang_.readNext(container);
  container.rewind();
  appId_.reset();
  appId_.readNext(container);
  container.rewind();
  comment_.reset();
  comment_.readNext(container);
  // The load continues on this container with its "STMP" scan.
  container.rewind();
}

void LangFileHeader::open(const WChar* path) { read(*openLangFile(path)); }

void LangFileHeader::open(const FileLocation& file) {
  read(*openLangFile(file));
}

}  // namespace kiv
