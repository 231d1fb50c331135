// PayloadBuilder: the bytes of language-file payloads, for tests.
//
// Builds counted strings and "data" records, honest or lying, into a byte
// vector; the container around them comes from the support builder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stream/coding.h"

namespace kiv::test {

class PayloadBuilder {
 public:
  PayloadBuilder& u32(std::uint32_t value) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + 4);
    encodeU32(bytes_.data() + at, value);
    return *this;
  }
  // Raw 16-bit units, little-endian, no count.
  PayloadBuilder& units(const std::u16string& text) {
    for (char16_t c : text) {
      bytes_.push_back(static_cast<std::uint8_t>(c & 0xFF));
      bytes_.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return *this;
  }
  // A counted string: count 0 for null, else the text with its terminator.
  PayloadBuilder& counted(const char16_t* text) {
    if (!text) return u32(0);
    const std::u16string s(text);
    u32(static_cast<std::uint32_t>(s.size() + 1));
    units(s);
    return units(std::u16string(1, u'\0'));
  }
  // A counted string of exactly these units (terminator slot included),
  // whatever they hold.
  PayloadBuilder& countedUnits(const std::u16string& all) {
    u32(static_cast<std::uint32_t>(all.size()));
    return units(all);
  }
  PayloadBuilder& record(std::uint32_t value, const char16_t* id,
                         const char16_t* local, const char16_t* def = u"",
                         const char16_t* extra = nullptr) {
    u32(value);
    counted(id);
    counted(local);
    counted(def);
    return counted(extra);
  }
  PayloadBuilder& bytes(const std::vector<std::uint8_t>& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }

  const std::vector<std::uint8_t>& get() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace kiv::test
