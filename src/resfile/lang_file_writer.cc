// SPDX-License-Identifier: MIT
#include "resfile/lang_file_writer.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/failure.h"
#include "platform/platform.h"
#include "resfile/chunk_ids.h"
#include "resfile/counted_string.h"
#include "resfile/lang_file_format.h"
#include "stream/chunk_container.h"
#include "stream/chunk_stream.h"
#include "stream/file_stream.h"
#include "stream/ref.h"
#include "stream/root_container.h"

namespace kiv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The largest piece one Stream::write moves.
constexpr std::size_t kMaxPiece = std::size_t{1} << 30;

void appendValue(Bytes& out, const WBuffer& value) {
  appendCounted(out, value.text(), value.length());
}

std::size_t encodedSize(const WBuffer& value) {
  return value.isAbsent() ? 4 : 4 + 2 * (std::size_t{value.length()} + 1);
}

Bytes langPayload(const LangHeader& lang) {
  Bytes out;
  appendValue(out, lang.tagText);
  appendValue(out, lang.nativeLangName);
  appendValue(out, lang.nativeSubLangName);
  return out;
}

Bytes dataPayload(const std::vector<StringRecord>& records) {
  if (records.size() > 0xFFFFFFFFu) raiseFailure();
  std::size_t size = 4;
  for (const StringRecord& r : records) {
    size += 4 + encodedSize(r.id) + encodedSize(r.localString) +
            encodedSize(r.defaultString) + encodedSize(r.extraString);
  }
  Bytes out;
  out.reserve(size);
  appendU32(out, static_cast<std::uint32_t>(records.size()));
  for (const StringRecord& r : records) {
    appendU32(out, r.recordValue);
    appendValue(out, r.id);
    appendValue(out, r.localString);
    appendValue(out, r.defaultString);
    appendValue(out, r.extraString);
  }
  return out;
}

// Adds a chunk after the container's last one, writes its payload and puts
// its length into the file now (a failure there must not be lost in a
// release).
void writeChunk(ChunkContainer& parent, FourCC id, const Bytes& payload) {
  Ref<ChunkStream> chunk = parent.appendChunk(id);
  for (std::size_t at = 0; at < payload.size(); at += kMaxPiece) {
    const std::size_t piece = std::min(kMaxPiece, payload.size() - at);
    chunk->write(payload.data() + at, static_cast<std::int32_t>(piece));
  }
  chunk->flush();
}

void writeContent(Stream& file, const LangFileContent& content) {
  Ref<RootContainer> root = RootContainer::create(file, kLangFileSignature);
  if (content.hasLang) writeChunk(*root, kLangId, langPayload(content.lang));
  if (content.hasAppId) {
    Bytes out;
    appendValue(out, content.appId.appId);
    appendValue(out, content.appId.appExtra);
    writeChunk(*root, kApidId, out);
  }
  if (content.hasComment) {
    Bytes out;
    appendValue(out, content.comment);
    writeChunk(*root, kCmntId, out);
  }
  if (content.hasPluralForms) {
    Bytes out;
    appendValue(out, content.pluralForms);
    writeChunk(*root, kPlfmId, out);
  }
  for (const StringTablePart& part : content.tables) {
    if (!part.hasData && !part.records.empty()) raiseFailure();
    Ref<ChunkContainer> stmp = root->appendChunkContainer(kStmpId);
    if (part.hasRsid) {
      Bytes out;
      appendValue(out, part.rsid);
      writeChunk(*stmp, kRsidId, out);
    }
    if (part.hasLang) writeChunk(*stmp, kLangId, langPayload(part.lang));
    if (part.hasData) writeChunk(*stmp, kDataId, dataPayload(part.records));
    stmp->flush();
  }
  root->flush();
}

WString hexSuffix(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  WString out;
  for (int shift = 60; shift >= 0; shift -= 4) {
    out.push_back(static_cast<WChar>(kDigits[(value >> shift) & 0xF]));
  }
  return out;
}

// Creates a new temporary file beside path; the name is stored in tempPath.
// CREATE_NEW never takes over an existing file, so a clash with another
// writer's temporary file only costs another try.
// The notice hears of each name before the file is made, so that there is
// no moment when the file exists under a name it was not told.
sys::Handle createTempFile(const WChar* path, WString& tempPath,
                           TempFileNotice notice, void* context) {
  std::random_device device;
  std::mt19937_64 generator((std::uint64_t{device()} << 32) ^ device());
  for (int attempt = 0; attempt < 16; ++attempt) {
    tempPath = WString(path) + u".tmp-" + hexSuffix(generator());
    if (notice) notice(tempPath.c_str(), context);
    const sys::Handle h = openFileHandle(
        tempPath.c_str(), sys::kGenericRead | sys::kGenericWrite, 0, nullptr,
        sys::kCreateNew, sys::kFileAttributeNormal, 0);
    if (h != sys::kInvalidHandle) return h;
  }
  if (notice) notice(nullptr, context);
  raiseFailure();
}

}  // namespace

void writeLangFile(const WChar* path, const LangFileContent& content) {
  writeLangFile(path, content, nullptr, nullptr);
}

void writeLangFile(const WChar* path, const LangFileContent& content,
                   TempFileNotice notice, void* context) {
  WString tempPath;
  const sys::Handle handle = createTempFile(path, tempPath, notice, context);
  Ref<FileStream> file;
  try {
    // The stream owns the handle from here on: create closes it itself
    // when the stream cannot be made.
    file = FileStream::create(handle);
  } catch (...) {
    sys::deleteFileW(tempPath.c_str());
    if (notice) notice(nullptr, context);
    throw;
  }
  try {
    writeContent(*file, content);
    // The whole file is on stable storage before it replaces the target:
    // a crash or power loss after the move finds the new file complete,
    // never an empty or partial one.
    if (!sys::flushFileBuffers(handle)) raiseFailure();
    // The file is closed before it is moved (or deleted), and a failure the
    // system reports at the close keeps the target as it was.
    file->close();
    file.reset();
    if (!sys::moveFileReplaceW(tempPath.c_str(), path)) raiseFailure();
    if (notice) notice(nullptr, context);
  } catch (...) {
    file.reset();
    sys::deleteFileW(tempPath.c_str());
    if (notice) notice(nullptr, context);
    throw;
  }
  // The move itself is made durable too, as far as the system allows. A
  // failure here is not reported: the target already holds the whole new
  // file, and since its bytes were flushed before the move, a power loss
  // that undoes the move leaves the whole previous file, never a partial
  // one. Reporting it would tell the caller the target is unchanged when it
  // is not.
  sys::flushDirectoryOf(path);
}

}  // namespace kiv
