// SPDX-License-Identifier: MIT
// The kivlang JSON form, both ways.
//
// Text (an input not starting with a zero byte): it is either refused with
// the tool's error or reads as content whose dump reads back as the same
// content (the dump of the dump is the dump itself). Lone-surrogate
// escapes, the noncharacter the reader carries them with, numbers out of
// range and keys given twice are where it is easy to get wrong.
//
// Content (an input starting with a zero byte): the rest of the input is
// made into a language file's content, any UTF-16 units in any string; its
// dump must read back as exactly that content, every flag and unit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/tool_error.h"
#include "formats/json_reader.h"
#include "formats/json_writer.h"

namespace {

// Hands out the input's bytes; zeros once it runs out.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size)
      : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  bool empty() const { return at_ >= size_; }

  // A length byte (0xFF: absent), then that many units of two bytes.
  kiv::WBuffer string() {
    const std::uint8_t length = byte();
    kiv::WBuffer out;
    if (length == 0xFF) return out;
    std::u16string units;
    for (std::uint8_t i = 0; i < length; ++i) {
      const std::uint16_t low = byte();
      units.push_back(static_cast<char16_t>(low | byte() << 8));
    }
    out.assignUnits(units.data(), static_cast<std::uint32_t>(units.size()));
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

kiv::LangFileContent contentOf(Bytes& in) {
  kiv::LangFileContent c;
  const std::uint8_t flags = in.byte();
  c.hasLang = flags & 1;
  if (c.hasLang) {
    c.lang.tagText = in.string();
    c.lang.nativeLangName = in.string();
    c.lang.nativeSubLangName = in.string();
  }
  c.hasAppId = flags & 2;
  if (c.hasAppId) {
    c.appId.appId = in.string();
    c.appId.appExtra = in.string();
  }
  c.hasComment = flags & 4;
  if (c.hasComment) c.comment = in.string();
  const int tables = (flags >> 3) & 3;
  for (int t = 0; t < tables; ++t) {
    kiv::StringTablePart part;
    const std::uint8_t kind = in.byte();
    part.hasRsid = kind & 1;
    if (part.hasRsid) part.rsid = in.string();
    part.hasLang = kind & 2;
    if (part.hasLang) {
      part.lang.tagText = in.string();
      part.lang.nativeLangName = in.string();
      part.lang.nativeSubLangName = in.string();
    }
    part.hasData = !(kind & 4);
    const int records = part.hasData ? in.byte() % 16 : 0;
    for (int r = 0; r < records; ++r) {
      kiv::StringRecord record;
      record.recordValue = in.byte() < 128 ? 0 : 0xFFFFFF00u + in.byte();
      record.id = in.string();
      record.localString = in.string();
      record.defaultString = in.string();
      record.extraString = in.string();
      part.records.push_back(record);
    }
    c.tables.push_back(part);
  }
  return c;
}

void require(bool condition) {
  if (!condition) std::abort();
}

bool same(const kiv::WBuffer& a, const kiv::WBuffer& b) {
  return a.isAbsent() == b.isAbsent() && a == b;
}

bool sameLang(const kiv::LangHeader& a, const kiv::LangHeader& b) {
  return same(a.tagText, b.tagText) &&
         same(a.nativeLangName, b.nativeLangName) &&
         same(a.nativeSubLangName, b.nativeSubLangName);
}

void requireSame(const kiv::LangFileContent& a, const kiv::LangFileContent& b) {
  require(a.hasLang == b.hasLang && sameLang(a.lang, b.lang));
  require(a.hasAppId == b.hasAppId && same(a.appId.appId, b.appId.appId) &&
          same(a.appId.appExtra, b.appId.appExtra));
  require(a.hasComment == b.hasComment && same(a.comment, b.comment));
  require(a.tables.size() == b.tables.size());
  for (std::size_t t = 0; t < a.tables.size(); ++t) {
    const kiv::StringTablePart& x = a.tables[t];
    const kiv::StringTablePart& y = b.tables[t];
    require(x.hasRsid == y.hasRsid && same(x.rsid, y.rsid));
    require(x.hasLang == y.hasLang && sameLang(x.lang, y.lang));
    require(x.hasData == y.hasData && x.records.size() == y.records.size());
    for (std::size_t r = 0; r < x.records.size(); ++r) {
      const kiv::StringRecord& p = x.records[r];
      const kiv::StringRecord& q = y.records[r];
      require(p.recordValue == q.recordValue && same(p.id, q.id) &&
              same(p.localString, q.localString) &&
              same(p.defaultString, q.defaultString) &&
              same(p.extraString, q.extraString));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size > 0 && data[0] == 0) {
    Bytes in(data + 1, size - 1);
    const kiv::LangFileContent content = contentOf(in);
    const std::string dump = kiv::tool::formatJsonContent(content);
    requireSame(kiv::tool::parseJsonContent(dump, "dump.json"), content);
    return 0;
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  kiv::LangFileContent content;
  try {
    content = kiv::tool::parseJsonContent(text, "fuzz.json");
  } catch (const kiv::tool::ToolError&) {
    return 0;
  }
  const std::string dump = kiv::tool::formatJsonContent(content);
  // A dump is always read back, and says the same again.
  const kiv::LangFileContent again =
      kiv::tool::parseJsonContent(dump, "dump.json");
  requireSame(again, content);
  require(kiv::tool::formatJsonContent(again) == dump);
  return 0;
}
