// SPDX-License-Identifier: MIT
#include "resfile/lang_file_reader.h"

#include <utility>

#include "resfile/chunk_ids.h"
#include "resfile/counted_string.h"
#include "resfile/header_chunks.h"
#include "resfile/resource_file.h"
#include "resfile/string_table.h"
#include "stream/chunk_container.h"
#include "stream/chunk_stream.h"
#include "stream/coding.h"
#include "stream/ref.h"
#include "stream/root_container.h"

namespace kiv {
namespace {

// Turns a language file into a LangFileContent by walking one open root container several times:
// once per header record, once for the plural rule and once for the string tables. The walks share
// a single cursor, which is rewound between them. Each "STMP" chunk is opened as a container of
// its own for readPart, which passes its "data" payload to readRecords. A failure at any step
// propagates, so the caller never gets partial content.
void readRecords(Stream& stream, std::vector<StringRecord>& records) {
  const std::uint32_t count = readRecordCount(stream);
  for (std::uint32_t i = 0; i < count; ++i) {
    StringRecord r;
    r.recordValue = readU32(stream);
    r.id.readCounted(stream);
    r.localString.readCounted(stream);
    r.defaultString.readCounted(stream);
    r.extraString.readCounted(stream);
    // Memory grows with the records actually read, not with the count stored in the payload.
    records.push_back(std::move(r));
  }
}

StringTablePart readPart(ChunkContainer& container) {
  StringTablePart part;
  // The field defaults to true; cleared here, it lets the first "data" chunk in and stays false
  // for a part without one.
  part.hasData = false;
  while (container.nextChunk()) {
    const FourCC id = container.chunkId();
    if (id == kRsidId && !part.hasRsid) {
      readChunkStrings(container, part.rsid);
      part.hasRsid = true;
    } else if (id == kLangId && !part.hasLang) {
      readChunkStrings(container, part.lang.tagText, part.lang.nativeLangName,
                       part.lang.nativeSubLangName);
      part.hasLang = true;
    } else if (id == kDataId && !part.hasData) {
      Ref<ChunkStream> payload = container.openChunk();
      readRecords(*payload, part.records);
      part.hasData = true;
    }
  }
  return part;
}

}  // namespace

LangFileContent readLangFileContent(const WChar* path) {
  Ref<RootContainer> root = openLangFile(path);
  LangFileContent content;

  LangChunk lang;
  content.hasLang = lang.readNext(*root);
  content.lang.tagText = std::move(lang.tagText);
  content.lang.nativeLangName = std::move(lang.nativeLangName);
  content.lang.nativeSubLangName = std::move(lang.nativeSubLangName);
  // The scan may have stopped on a chunk the next one needs: with "apid" first, going on without
  // the rewind would start after it and miss the application id.
  root->rewind();

  AppIdChunk appId;
  content.hasAppId = appId.readNext(*root);
  content.appId.appId = std::move(appId.appId);
  content.appId.appExtra = std::move(appId.appExtra);
  root->rewind();

  CommentChunk comment;
  content.hasComment = comment.readNext(*root);
  content.comment = std::move(comment.comment);
  root->rewind();

  // The first "plfm" chunk, whatever its size: the content keeps what the
  // file holds, even a rule the library would not accept.
  while (root->nextChunk()) {
    if (root->chunkId() != kPlfmId) continue;
    readChunkStrings(*root, content.pluralForms);
    content.hasPluralForms = true;
    break;
  }
  root->rewind();

  while (root->nextChunk()) {
    if (root->chunkId() != kStmpId) continue;
    Ref<ChunkContainer> part = root->openChunkContainer();
    content.tables.push_back(readPart(*part));
  }
  return content;
}

}  // namespace kiv
