// SPDX-License-Identifier: MIT
#include "resfile/resource_file.h"

#include <cstring>
#include <exception>
#include <new>
#include <utility>

#include "platform/failure.h"
#include "resfile/chunk_finder.h"
#include "resfile/chunk_ids.h"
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
  if (std::memcmp(root->signature(), "URESFILE", 9) != 0) raiseFailure();
  return root;
}

void readPluralRule(ChunkContainer& container, PluralRule& rule) {
  PluralFormsChunk chunk;
  try {
    if (chunk.readNext(container)) {
      rule.parse(chunk.rule.text(), chunk.rule.length());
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
}

void ResourceFile::readHeader(ChunkContainer& container) {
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

void ResourceFile::load(const WChar* path) {
  pluralRule_.reset();
  Ref<RootContainer> root = openLangFile(path);
  readHeader(*root);
  readPluralRule(*root, pluralRule_);
  // The finder holds the last reference: it closes the file when it goes.
  ChunkFinder finder{Ref<ChunkContainer>(std::move(root))};
  while (finder.findNext(kStmpId, nullptr, nullptr, 0)) {
    ChunkFinder part = finder.finderForChunk();
    if (part.rewindAndFind(kDataId, nullptr, nullptr, 0)) {
      Ref<ChunkStream> payload = part.openStream();
      table_.loadData(*payload);
    }
  }
}

}  // namespace kiv
