// SPDX-License-Identifier: MIT
#include "check/file_checker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "base/utf_text.h"
#include "check/message_checker.h"
#include "check/placeholders.h"
#include "check/plural_checker.h"
#include "resfile/chunk_ids.h"
#include "resfile/header_chunks.h"
#include "resfile/lang_file_format.h"
#include "stream/coding.h"

namespace kiv::tool {
namespace {

// A record holds a value and four counted strings of at least a count each.
constexpr std::int64_t kMinRecordSize = 4 + 4 * 4;

// Raised inside the walk at the first structural fault.
struct Fault {
  std::int64_t offset;
  std::string message;
};

std::string hex(std::int64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx",
                static_cast<unsigned long long>(value));
  return text;
}

std::string fourCCName(FourCC id) {
  std::string name = "\"";
  for (int i = 0; i < 4; ++i) {
    unsigned char c = static_cast<unsigned char>(id >> (8 * i));
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      name += static_cast<char>(c);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02x", c);
      name += esc;
    }
  }
  return name + "\"";
}

std::string quoted(const WString& text) {
  return "\"" + displayText(text) + "\"";
}

// One chunk header as found in a window.
struct ChunkAt {
  FourCC id;
  std::int64_t headerOffset;
  std::int64_t payloadStart;
  std::int64_t payloadLength;
};

// The bytes of the file, read through one window that moves to where the
// walk reads, so that memory stays the window's whatever the file's size.
class WindowedBytes {
 public:
  explicit WindowedBytes(ByteSource& source)
      : source_(source), size_(source.size()), window_(kWindowSize) {}

  std::int64_t size() const { return size_; }

  // The `count` bytes at `offset`.
  // REQUIRES: count <= 16 and offset + count <= size().
  const std::uint8_t* at(std::int64_t offset, std::size_t count) {
    if (offset < start_ ||
        offset + static_cast<std::int64_t>(count) > start_ + length_) {
      length_ = static_cast<std::int64_t>(std::min<std::int64_t>(
          static_cast<std::int64_t>(kWindowSize), size_ - offset));
      start_ = offset;
      source_.read(offset, window_.data(), static_cast<std::size_t>(length_));
    }
    return &window_[static_cast<std::size_t>(offset - start_)];
  }

  // The `count` bytes at `offset`, straight from the source.
  // REQUIRES: offset + count <= size().
  std::vector<std::uint8_t> copy(std::int64_t offset, std::size_t count) {
    std::vector<std::uint8_t> out(count);
    if (count != 0) source_.read(offset, out.data(), count);
    return out;
  }

 private:
  static constexpr std::size_t kWindowSize = 64 * 1024;

  ByteSource& source_;
  const std::int64_t size_;
  std::vector<std::uint8_t> window_;
  std::int64_t start_ = 0;
  std::int64_t length_ = 0;
};

class Walker {
 public:
  Walker(ByteSource& source, CheckResult& result)
      : bytes_(source), result_(result) {}

  void run() {
    const std::int64_t size = bytes_.size();
    if (size < kFileHeaderSize) {
      throw Fault{0, "the file has " + std::to_string(size) +
                         " bytes, fewer than the " +
                         std::to_string(kFileHeaderSize) + "-byte file header"};
    }
    const std::uint8_t* header = bytes_.at(0, kFileHeaderSize);
    if (!hasLangFileSignature(header)) {
      throw Fault{0, std::string("the signature is not \"") +
                         kLangFileSignature + "\""};
    }
    std::int64_t length = decodeI64(header + kSignatureSize);
    if (length < 0 || length > size - kFileHeaderSize) {
      throw Fault{kSignatureSize, "the content length " +
                                      std::to_string(length) +
                                      " does not fit the " +
                                      std::to_string(size - kFileHeaderSize) +
                                      " bytes after the file header"};
    }
    walkTopLevel(kFileHeaderSize, kFileHeaderSize + length);
  }

 private:
  // Calls visit(chunk) for each chunk of the window [start, end) in order,
  // one header at a time: however many chunks a window has, none is kept.
  template <typename Visit>
  void forEachChunk(std::int64_t start, std::int64_t end, Visit visit) {
    std::int64_t p = start;
    while (end - p >= kChunkHeaderSize) {
      const std::uint8_t* header = bytes_.at(p, kChunkHeaderSize);
      ChunkAt c{decodeU32(header), p, p + kChunkHeaderSize,
                decodeI64(header + 4)};
      if (c.payloadLength < 0 || c.payloadLength > end - c.payloadStart) {
        throw Fault{p + 4,
                    "the payload length " + std::to_string(c.payloadLength) +
                        " of the " + fourCCName(c.id) + " chunk at " + hex(p) +
                        " does not fit its window, which ends at " + hex(end)};
      }
      visit(c);
      p = c.payloadStart + c.payloadLength;
    }
    if (p < end) {
      warn(p, std::to_string(end - p) +
                  " bytes at the end of a window hold no chunk and are "
                  "skipped");
    }
  }

  // Reads one counted string at `p` inside [p, end) and moves p past it.
  // Only a string whose text is asked for is read; the others are skipped.
  void countedString(std::int64_t& p, std::int64_t end, const char* what,
                     bool* present = nullptr, WString* text = nullptr,
                     bool keepZeros = false) {
    if (end - p < 4) {
      throw Fault{p, std::string("the ") + what +
                         " string's count does not fit its payload, which "
                         "ends at " +
                         hex(end)};
    }
    std::uint32_t count = decodeU32(bytes_.at(p, 4));
    std::int64_t room = (end - p - 4) / 2;
    if (static_cast<std::int64_t>(count) > room) {
      throw Fault{p, std::string("the ") + what + " string's count " +
                         std::to_string(count) + " needs " +
                         std::to_string(2 * static_cast<std::int64_t>(count)) +
                         " bytes, but its payload has " +
                         std::to_string(end - p - 4) + " left"};
    }
    if (present) *present = count != 0;
    if (text) {
      text->clear();
      // The stored terminator is not trusted, and a zero unit inside ends
      // the text for every user, as in the library's reader.
      for (std::uint32_t i = 0; i + 1 < count; ++i) {
        const std::uint8_t* u = bytes_.at(p + 4 + 2 * std::int64_t{i}, 2);
        WChar unit = static_cast<WChar>(u[0] | u[1] << 8);
        if (unit == 0 && !keepZeros) break;
        text->push_back(unit);
      }
    }
    p += 4 + 2 * static_cast<std::int64_t>(count);
  }

  // Warns when a string a PO dump writes holds a lone surrogate.
  void poFit(std::int64_t offset, const std::string& what,
             const WString& text) {
    if (findLoneSurrogate(text) != WString::npos) {
      warn(offset, loneSurrogateInPo(what, text));
    }
  }

  void langPayload(const ChunkAt& c, bool topLevel) {
    std::int64_t p = c.payloadStart, end = p + c.payloadLength;
    bool hasTag = false;
    WString tag;
    countedString(p, end, "language tag", &hasTag, topLevel ? &tag : nullptr);
    countedString(p, end, "native language name");
    countedString(p, end, "native sub-language name");
    if (topLevel && !hasTag) {
      warn(c.payloadStart, "the \"lang\" chunk holds no language tag");
    } else if (topLevel && tag.empty()) {
      warn(c.payloadStart, "the \"lang\" chunk's language tag is empty");
    } else if (topLevel) {
      poFit(c.payloadStart, "language tag", tag);
    }
  }

  void dataPayload(const ChunkAt& c, bool loaded) {
    std::int64_t p = c.payloadStart, end = p + c.payloadLength;
    if (end - p < 4) throw Fault{p, "the \"data\" payload has no record count"};
    std::uint32_t count = decodeU32(bytes_.at(p, 4));
    if (static_cast<std::int64_t>(count) > (end - p - 4) / kMinRecordSize) {
      throw Fault{p, "the record count " + std::to_string(count) +
                         " needs at least " +
                         std::to_string(count * kMinRecordSize) +
                         " bytes, but the payload has " +
                         std::to_string(end - p - 4) + " left"};
    }
    // The loaded table's payload is kept as its bytes, as the library keeps
    // it; the records of a table that is not loaded are walked only. A
    // later table replaces an earlier one, which goes first.
    if (loaded) {
      result_.loadedRecords.clear();
      result_.loadedRecords.assign(
          bytes_.copy(c.payloadStart,
                      static_cast<std::size_t>(c.payloadLength)),
          c.payloadStart, count);
    }
    p += 4;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::int64_t start = p;
      if (end - p < 4)
        throw Fault{p, "record " + std::to_string(i + 1) + " is cut short"};
      p += 4;
      countedString(p, end, "id");
      countedString(p, end, "local");
      countedString(p, end, "default");
      countedString(p, end, "extra");
      if (loaded) result_.loadedRecords.addRecordAt(start);
    }
    if (loaded) result_.hasStringTable = true;
  }

  // Returns whether the STMP chunk has a "data" sub-chunk.
  bool stmpPayload(const ChunkAt& c) {
    bool found = false;
    forEachChunk(c.payloadStart, c.payloadStart + c.payloadLength,
                 [&](const ChunkAt& sub) {
                   if (sub.id == kLangId) {
                     langPayload(sub, false);
                   } else if (sub.id == kRsidId) {
                     std::int64_t p = sub.payloadStart;
                     countedString(p, p + sub.payloadLength, "RSID");
                   } else if (sub.id == kDataId) {
                     // Only the first "data" sub-chunk of an "STMP" chunk is
                     // loaded, and each loaded payload replaces the one before.
                     dataPayload(sub, !found);
                     found = true;
                   }
                 });
    return found;
  }

  void walkTopLevel(std::int64_t start, std::int64_t end) {
    // The header scan takes the first chunk that is not "RSID": only a
    // "lang" chunk there gives the file its language.
    std::optional<ChunkAt> scanStop, firstLang, lastStmpWithData;
    bool appIdSeen = false;
    int stmpWithData = 0;
    forEachChunk(start, end, [&](const ChunkAt& c) {
      if (!scanStop && c.id != kRsidId) scanStop = c;
      if (c.id == kLangId) {
        const bool first = !firstLang;
        if (first) firstLang = c;
        langPayload(c, first);
      } else if (c.id == kApidId) {
        std::int64_t p = c.payloadStart, e = p + c.payloadLength;
        WString app;
        bool present = false;
        countedString(p, e, "application id", &present,
                      appIdSeen ? nullptr : &app);
        countedString(p, e, "second application");
        // The first "apid" chunk is the one a PO dump names in its header.
        if (!appIdSeen && present) poFit(c.payloadStart, "application id", app);
        appIdSeen = true;
      } else if (c.id == kPlfmId) {
        std::int64_t p = c.payloadStart;
        WString rule;
        bool present = false;
        // Only the first "plfm" chunk's text is read, as the library takes
        // it, and only when it can be a rule: a longer one is measured only.
        const bool first = !result_.hasPluralRule && !result_.pluralRuleTooLong;
        const bool tooLong = c.payloadLength > PluralFormsChunk::kMaxPayload;
        countedString(p, p + c.payloadLength, "plural rule", &present,
                      first && !tooLong ? &rule : nullptr);
        if (first) {
          result_.hasPluralRule = present && !tooLong;
          result_.pluralRuleTooLong = present && tooLong;
          result_.pluralRule = std::move(rule);
          result_.pluralRuleOffset = c.headerOffset;
        }
      } else if (c.id == kCmntId) {
        std::int64_t p = c.payloadStart;
        countedString(p, p + c.payloadLength, "comment");
      } else if (c.id == kRsidId) {
        std::int64_t p = c.payloadStart;
        countedString(p, p + c.payloadLength, "RSID");
      } else if (c.id == kStmpId) {
        if (stmpPayload(c)) {
          lastStmpWithData = c;
          ++stmpWithData;
        }
      } else if (c.id == kDataId) {
        warn(c.headerOffset,
             "a \"data\" chunk outside every \"STMP\" chunk is never loaded");
      }
    });
    if (!firstLang) {
      warn(-1, "there is no \"lang\" chunk: the file has no language");
    } else if (scanStop->headerOffset != firstLang->headerOffset) {
      warn(firstLang->headerOffset,
           "the \"lang\" chunk stands after the " + fourCCName(scanStop->id) +
               " chunk at " + hex(scanStop->headerOffset) +
               ", where the header scan stops: the file has no language");
    }
    if (!lastStmpWithData) {
      warn(
          -1,
          "there is no string table (no \"STMP\" chunk with a \"data\" chunk)");
      return;
    }
    if (stmpWithData > 1) {
      warn(lastStmpWithData->headerOffset,
           std::to_string(stmpWithData) +
               " string tables: only the last one is loaded");
    }
  }

  void warn(std::int64_t offset, std::string message) {
    result_.add(Finding::Kind::kWarning, offset, std::move(message));
  }

  WindowedBytes bytes_;
  CheckResult& result_;
};

// A ByteSource over bytes in memory.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(const std::vector<std::uint8_t>& bytes)
      : bytes_(bytes) {}
  std::int64_t size() override {
    return static_cast<std::int64_t>(bytes_.size());
  }
  void read(std::int64_t offset, std::uint8_t* out,
            std::size_t count) override {
    std::copy_n(bytes_.begin() + offset, count, out);
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
};

// For each record whose id an earlier record holds, that record's index
// and the first earlier one's, in record order. Sorting indices by their
// ids' bytes needs 4 bytes a record with an id, beside the payload.
std::vector<std::pair<std::uint32_t, std::uint32_t>> repeatedIds(
    const LoadedRecords& records) {
  struct Id {
    const std::uint8_t* bytes = nullptr;
    std::size_t length = 0;
  };
  auto idOf = [&records](std::uint32_t i) {
    Id id;
    records.idBytes(i, &id.bytes, &id.length);
    return id;
  };
  std::vector<std::uint32_t> order;
  for (std::size_t i = 0; i < records.size(); ++i) {
    Id id;
    if (records.idBytes(i, &id.bytes, &id.length)) {
      order.push_back(static_cast<std::uint32_t>(i));
    }
  }
  // Equal ids end up next to each other, each run in record order.
  std::sort(order.begin(), order.end(),
            [&idOf](std::uint32_t a, std::uint32_t b) {
              const Id x = idOf(a), y = idOf(b);
              if (x.length != y.length) return x.length < y.length;
              const int c =
                  x.length == 0 ? 0 : std::memcmp(x.bytes, y.bytes, x.length);
              return c != 0 ? c < 0 : a < b;
            });
  std::vector<std::pair<std::uint32_t, std::uint32_t>> repeated;
  for (std::size_t k = 1, first = 0; k < order.size(); ++k) {
    const Id x = idOf(order[first]), y = idOf(order[k]);
    if (x.length == y.length &&
        (x.length == 0 || std::memcmp(x.bytes, y.bytes, x.length) == 0)) {
      repeated.emplace_back(order[k], order[first]);
    } else {
      first = k;
    }
  }
  std::vector<std::uint32_t>().swap(order);
  std::sort(repeated.begin(), repeated.end());
  return repeated;
}

void checkRecords(CheckResult& result) {
  const auto repeated = repeatedIds(result.loadedRecords);
  auto nextRepeat = repeated.begin();
  for (std::size_t i = 0; i < result.loadedRecords.size(); ++i) {
    if (!result.loadedRecords.idBytes(i, nullptr, nullptr)) {
      // A file of millions of such records builds no text for each.
      if (!result.keeps(Finding::Kind::kWarning)) {
        result.countOnly(Finding::Kind::kWarning);
        continue;
      }
      result.add(
          Finding::Kind::kWarning, result.loadedRecords[i].offset,
          "record " + std::to_string(i + 1) + " has no id: no lookup finds it");
      continue;
    }
    const CheckedRecord r = result.loadedRecords[i];
    auto warn = [&](const std::string& message) {
      result.add(Finding::Kind::kWarning, r.offset, message);
    };
    if (findLoneSurrogate(r.id) != WString::npos) {
      warn(loneSurrogateInPo(fieldOfId("id", r.id), r.id));
    }
    if (r.hasLocal && findLoneSurrogate(r.local) != WString::npos) {
      warn(loneSurrogateInPo(fieldOfId("local string", r.id), r.local));
    }
    if (nextRepeat != repeated.end() && nextRepeat->first == i) {
      warn("the id " + quoted(r.id) + " of record " + std::to_string(i + 1) +
           " was given before by record " +
           std::to_string(nextRepeat->second + 1));
      ++nextRepeat;
    }
    // Plural messages have checks of their own (checkPluralRecords).
    if (r.hasLocal && r.hasDefault && !isPluralDefault(r.defaultString)) {
      // A file keeps no format flags: the default string's syntax is what
      // it parses as with the formatting engine (printf with a conversion,
      // else braces with a placeholder; a strftime format or a lone "%"
      // is neither and raises no alarm). The local string must parse the
      // same way and use the same arguments with compatible types, in any
      // order; every branch of a select is checked.
      if (auto finding =
              messageFinding(quoted(r.id), r.defaultString, r.local)) {
        warn(*finding);
      }
    }
  }
}

}  // namespace

CheckResult checkLangFileBytes(const std::vector<std::uint8_t>& bytes) {
  MemorySource source(bytes);
  return checkLangFile(source);
}

CheckResult checkLangFile(ByteSource& source) {
  CheckResult result;
  try {
    Walker(source, result).run();
  } catch (const Fault& fault) {
    result.sound = false;
    result.loadedRecords.clear();
    result.hasStringTable = false;
    result.add(Finding::Kind::kError, fault.offset, fault.message);
    return result;
  }
  checkRecords(result);
  checkPluralRecords(result);
  return result;
}

}  // namespace kiv::tool
