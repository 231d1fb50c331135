// SPDX-License-Identifier: MIT
#include "resfile/resource_file.h"

#include <exception>
#include <new>
#include <string>
#include <utility>

#include "resfile/chunk_finder.h"
#include "resfile/chunk_ids.h"
#include "resfile/plural_forms.h"
#include "resfile/string_entry.h"
#include "stream/ref.h"
#include "stream/root_container.h"

namespace kiv {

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

void ResourceFile::readHeader(ChunkContainer& container) {
  header_.read(container);
}

void ResourceFile::openHeader(const WChar* path) { header_.open(path); }

void ResourceFile::openHeader(const FileLocation& file) { header_.open(file); }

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
