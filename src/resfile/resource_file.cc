// SPDX-License-Identifier: MIT
#include "resfile/resource_file.h"

#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "platform/failure.h"
#include "resfile/chunk_finder.h"
#include "resfile/chunk_ids.h"
#include "resfile/lang_file_format.h"
#include "resfile/plural_forms.h"
#include "resfile/string_entry.h"
#include "stream/ref.h"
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

bool readPluralRule(ChunkContainer& container, PluralRule& rule) {
  PluralFormsChunk chunk;
  bool found = false;
  try {
    if (chunk.readNext(container)) {
      found = true;
      rule.parse(chunk.rule.text(), chunk.rule.length());
    } else {
      // A payload too large to be a rule is not read, but the chunk is
      // there: the cursor stands on it.
      found = container.chunkId() == kPlfmId;
    }
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    // Damage met on the way: the rule stays the default, and the string
    // tables' walk, which follows, meets the damage itself and fails the
    // load after the payloads before it, as without a rule.
    rule.reset();
  }
  container.rewind();
  return found;
}

namespace {

// The three records of readHeader in one walk: "lang" under its rule (read
// at the first chunk on, passing "RSID", up to the first other kind), "apid"
// and "cmnt" the first of each kind anywhere. The walk ends once nothing is
// left to find. The three walks of the rules visit no chunk this one does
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

void ResourceFile::readHeader(ChunkContainer& container) {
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

void ResourceFile::swapLangTag(LangTag& other) noexcept {
  std::swap(lang_.tag, other);
}

void ResourceFile::openHeader(const WChar* path) {
  readHeader(*openLangFile(path));
}

void ResourceFile::openHeader(const FileLocation& file) {
  readHeader(*openLangFile(file));
}

void ResourceFile::load(const WChar* path, StringTable::Memory spare) {
  pluralRule_.reset();
  hasPluralRuleChunk_ = false;
  Ref<RootContainer> root = openLangFile(path);
  readHeader(*root);
  hasPluralRuleChunk_ = readPluralRule(*root, pluralRule_);
  // The finder holds the last reference: it closes the file when it goes.
  ChunkFinder finder{Ref<ChunkContainer>(std::move(root))};
  while (finder.findNext(kStmpId, nullptr, nullptr, 0)) {
    ChunkFinder part = finder.finderForChunk();
    if (part.rewindAndFind(kDataId, nullptr, nullptr, 0)) {
      Ref<ChunkStream> payload = part.openStream();
      table_.loadData(*payload, std::move(spare));
    }
  }
}

bool ResourceFile::isPluralMessage(const StringEntry* entry) const {
  return isPluralMessage(
      entry, hasZeroUnit(entry->localString(), entry->localLength()));
}

bool ResourceFile::isPluralMessage(const StringEntry* entry,
                                   bool localHasZero) const {
  if (hasPluralRuleChunk_ && localHasZero) return true;
  // The default string's msgid, 0, msgid_plural marks a plural message in
  // any file, one of a single form included. Without a rule chunk a zero
  // unit inside the local string alone says nothing: a writer that knows
  // nothing of plurals may keep one inside an ordinary text.
  const WChar* defaults = entry->defaultString();
  return defaults != nullptr &&
         std::char_traits<WChar>::length(defaults) < entry->defaultLength();
}

}  // namespace kiv
