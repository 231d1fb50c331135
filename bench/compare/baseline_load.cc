// SPDX-License-Identifier: MIT
#include "baseline_load.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "resfile/lang_file_format.h"
#include "resfile/string_hash.h"

namespace kiv::bench {
namespace {

// Builds the value byte by byte, lowest first, so neither the host's byte order nor the alignment
// of p matters: 01 02 00 00 gives 513. The caller must have checked that four bytes are there.
std::uint32_t u32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
         std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// The low word comes first. A set top bit turns the result negative, which is why callers test
// lengths for < 0.
std::int64_t i64(const std::uint8_t* p) {
  return static_cast<std::int64_t>(std::uint64_t{u32(p)} |
                                   std::uint64_t{u32(p + 4)} << 32);
}

bool readWhole(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    // An empty file passes here with zero bytes; findPayload then refuses it by its size.
    bytes.resize(static_cast<std::size_t>(size));
    ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  std::fclose(f);
  return ok;
}

// The first chunk `id` in [begin, end); its payload in [*payload, *payloadEnd).
bool findChunk(const std::uint8_t* begin, const std::uint8_t* end,
               const char (&id)[5], const std::uint8_t** payload,
               const std::uint8_t** payloadEnd, const std::uint8_t** after) {
  const std::uint8_t* p = begin;
  while (end - p >= kChunkHeaderSize) {
    const std::int64_t length = i64(p + 4);
    // The length is compared with what remains instead of being added to p, so a huge value cannot
    // overflow the pointer. This runs before the id test, so a bad length ends the search
    // whichever chunk carries it.
    if (length < 0 || length > end - p - kChunkHeaderSize) return false;
    if (std::memcmp(p, id, 4) == 0) {
      *payload = p + kChunkHeaderSize;
      *payloadEnd = p + kChunkHeaderSize + length;
      *after = *payloadEnd;
      return true;
    }
    p += kChunkHeaderSize + length;
  }
  // Reached when too few bytes remain for another header. The outputs are written on a match only,
  // which floorLoad relies on.
  return false;
}

// The "data" payload the library loads, within the whole file's bytes.
bool findPayload(const std::vector<std::uint8_t>& bytes,
                 const std::uint8_t** payload,
                 const std::uint8_t** payloadEnd) {
  // The size test must come first: the signature and the content length are read from these bytes.
  if (bytes.size() < static_cast<std::size_t>(kFileHeaderSize) ||
      !hasLangFileSignature(bytes.data())) {
    return false;
  }
  const std::int64_t content = i64(bytes.data() + kSignatureSize);
  if (content < 0 ||
      content > static_cast<std::int64_t>(bytes.size()) - kFileHeaderSize) {
    return false;
  }
  const std::uint8_t* p = bytes.data() + kFileHeaderSize;
  const std::uint8_t* end = p + content;
  bool found = false;
  const std::uint8_t* stmp;
  const std::uint8_t* stmpEnd;
  // p is both the start and the "after" output, so each round resumes behind the chunk just found.
  // The loop goes on after a hit, so a later STMP with data replaces an earlier one, while one
  // without data changes nothing.
  while (findChunk(p, end, "STMP", &stmp, &stmpEnd, &p)) {
    const std::uint8_t* data;
    const std::uint8_t* dataEnd;
    const std::uint8_t* ignored;
    if (findChunk(stmp, stmpEnd, "data", &data, &dataEnd, &ignored)) {
      *payload = data;
      *payloadEnd = dataEnd;
      found = true;
    }
  }
  return found;
}

// One counted string at *p: 32-bit count of units including the terminator
// (0 absent, 1 empty), then the units.
bool readText(const std::uint8_t*& p, const std::uint8_t* end,
              std::u16string& out) {
  if (end - p < 4) return false;
  const std::uint32_t count = u32(p);
  p += 4;
  // An absent text leaves out as it was, which is empty for the fresh records of baselineLoad.
  if (count == 0) return true;
  // Widened to 64 bits, since a count of 0x80000000 doubled in 32 bits would wrap to 0 and pass.
  if (static_cast<std::uint64_t>(count) * 2 >
      static_cast<std::uint64_t>(end - p)) {
    return false;
  }
  // The terminator is skipped but not copied: a count of 5 keeps 4 units and moves p by 10 bytes.
  out.resize(count - 1);
  std::memcpy(&out[0], p, (count - 1) * sizeof(char16_t));
  p += std::size_t{count} * 2;
  return true;
}

}  // namespace

bool baselineLoad(const std::string& path,
                  std::vector<BaselineRecord>& records) {
  records.clear();
  std::vector<std::uint8_t> bytes;
  if (!readWhole(path, bytes)) return false;
  const std::uint8_t* p;
  const std::uint8_t* end;
  if (!findPayload(bytes, &p, &end) || end - p < 4) return false;
  const std::uint32_t count = u32(p);
  p += 4;
  // A record takes at least 20 bytes, its value and four text counts of 4 bytes each. Checking
  // this before the resize keeps a false count from allocating far more than the file could fill.
  if (std::uint64_t{count} * 20 > static_cast<std::uint64_t>(end - p))
    return false;
  records.resize(count);
  // A failure part way returns false with the records read so far still in the vector.
  for (BaselineRecord& r : records) {
    if (end - p < 4) return false;
    r.value = u32(p);
    p += 4;
    if (!readText(p, end, r.id) || !readText(p, end, r.local) ||
        !readText(p, end, r.fallback) || !readText(p, end, r.extra)) {
      return false;
    }
  }
  return true;
}

bool floorLoad(const std::string& path, std::uint32_t* ids,
               std::uint32_t* hashSum) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= kFileHeaderSize && std::fseek(f, 0, SEEK_SET) == 0;
  std::unique_ptr<std::uint8_t[]> block;
  if (ok) {
    // Plain new[] leaves the bytes uninitialised, saving the zeroing that a vector's resize would
    // add to the floor's time.
    block.reset(new std::uint8_t[static_cast<std::size_t>(size)]);
    ok = std::fread(block.get(), 1, static_cast<std::size_t>(size), f) ==
         static_cast<std::size_t>(size);
  }
  std::fclose(f);
  if (!ok) return false;
  // findPayload's walk over the block, without a vector around it.
  const std::uint8_t* p = block.get() + kFileHeaderSize;
  const std::int64_t content = i64(block.get() + kSignatureSize);
  if (content < 0 || content > size - kFileHeaderSize) return false;
  const std::uint8_t* end = p + content;
  const std::uint8_t* data = nullptr;
  const std::uint8_t* dataEnd = nullptr;
  const std::uint8_t* stmp;
  const std::uint8_t* stmpEnd;
  while (findChunk(p, end, "STMP", &stmp, &stmpEnd, &p)) {
    const std::uint8_t* ignored;
    // The result can be ignored: without a match, data and dataEnd keep the previous STMP's
    // payload, or null if there was none.
    findChunk(stmp, stmpEnd, "data", &data, &dataEnd, &ignored);
  }
  if (data == nullptr || dataEnd - data < 4) return false;
  p = data;
  end = dataEnd;
  const std::uint32_t count = u32(p);
  p += 4;
  std::uint32_t hashed = 0;
  std::uint32_t sum = 0;
  for (std::uint32_t r = 0; r < count; ++r) {
    // Covers the value and the first text's count.
    if (end - p < 8) return false;
    p += 4;  // the value
    for (int field = 0; field < 4; ++field) {
      if (end - p < 4) return false;
      const std::uint32_t n = u32(p);
      p += 4;
      if (std::uint64_t{n} * 2 > static_cast<std::uint64_t>(end - p))
        return false;
      if (field == 0 && n > 0) {
        // The file's writer stores each id's terminator, so the table's
        // hash can read the id where it lies.
        const auto* units = reinterpret_cast<const kiv::WChar*>(p);
        // hashString gets no length and stops at the terminator, so without this test it could
        // read past the id.
        if (units[n - 1] != 0) return false;
        // Unsigned, so the sum simply wraps.
        sum += kiv::hashString(units);
        ++hashed;
      }
      p += std::size_t{n} * 2;
    }
  }
  *ids = hashed;
  *hashSum = sum;
  return true;
}

bool payloadSize(const std::string& path, std::int64_t& bytes,
                 std::uint32_t& records) {
  std::vector<std::uint8_t> file;
  if (!readWhole(path, file)) return false;
  const std::uint8_t* p;
  const std::uint8_t* end;
  if (!findPayload(file, &p, &end) || end - p < 4) return false;
  // Includes the 4-byte record count at the payload's start.
  bytes = end - p;
  records = u32(p);
  return true;
}

}  // namespace kiv::bench
