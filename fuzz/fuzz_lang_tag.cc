// SPDX-License-Identifier: MIT
// Fuzz target: language tags and the ISO tables.
//
// The input holds two tags as UTF-16LE units separated by a zero unit. Both
// are parsed, copied and assigned; their match score and every match mode
// are computed both ways; the first and second subtags are looked up in the
// ISO tables as the catalog does, and the input's first bytes as a raw code.
// Checked: joining the subtags with "-" gives the text back, the score lies
// in [0, count], a score of 0 never matches, a tag matches itself in every
// mode, and table lookups answer a row or -1.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tags/iso_tables.h"
#include "tags/lang_tag.h"

namespace {

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

std::string narrow(const kiv::WChar* s) {
  std::string out;
  for (; *s; ++s) out.push_back(static_cast<char>(*s & 0xFF));
  return out;
}

void checkTag(const kiv::LangTag& t, const std::u16string& text) {
  if (std::u16string(t.getText()) != text) finding("text not kept");
  if (t.isEmpty() != text.empty()) finding("isEmpty disagrees with the text");
  const std::int32_t n = t.getCount();
  if (n < 1) finding("fewer than one subtag");
  std::u16string joined;
  for (std::int32_t i = 0; i < n; ++i) {
    if (i) joined.push_back(u'-');
    joined += t.getSubtag(i);
  }
  if (joined != text) finding("subtags do not join back to the text");
  if (std::u16string(t.getPrimarySubtag()) != t.getSubtag(0))
    finding("primary subtag is not subtag 0");
  if (t.matchLength(t) != n) finding("a tag does not fully match itself");
}

void lookups(const kiv::LangTag& t) {
  const std::string lang = narrow(t.getPrimarySubtag());
  const std::int32_t row = kiv::findIsoLanguage(lang.c_str());
  if (row < -1 || row >= kiv::kIsoLanguageRowCount) finding("language row");
  if (row >= 0) (void)std::strlen(kiv::isoLanguageName(row));
  if (t.getCount() >= 2) {
    const std::string country = narrow(t.getSubtag(1));
    const std::int32_t c = kiv::findIsoCountry(country.c_str());
    if (c < -1 || c >= kiv::kIsoCountryRowCount) finding("country row");
    if (c >= 0) (void)std::strlen(kiv::isoCountryName(c));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::u16string a, b;
  std::u16string* cur = &a;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == 0) {
      if (cur == &b) break;
      cur = &b;
      continue;
    }
    cur->push_back(c);
  }

  kiv::LangTag ta(a.c_str());
  kiv::LangTag tb(b.c_str());
  checkTag(ta, a);
  checkTag(tb, b);

  kiv::LangTag copy(ta);
  checkTag(copy, a);
  copy.assign(tb);
  checkTag(copy, b);
  copy.assign(copy);
  checkTag(copy, b);
  copy.parse(a.c_str());
  checkTag(copy, a);

  for (const kiv::LangTag* x : {&ta, &tb}) {
    const kiv::LangTag* y = x == &ta ? &tb : &ta;
    const std::int32_t n = x->matchLength(*y);
    if (n < 0 || n > x->getCount()) finding("score outside [0, count]");
    for (std::int32_t value = -1; value <= 8; ++value) {
      const kiv::MatchMode mode = kiv::matchModeFromValue(value);
      const bool m = x->matches(*y, mode);
      if (m && n == 0) finding("a match with score 0");
      if (!x->matches(*x, mode)) finding("a tag does not match itself");
    }
    lookups(*x);
  }

  // The raw bytes as a code, as a host's narrow text might be.
  char code[9] = {};
  std::memcpy(code, data, size < 8 ? size : 8);
  const std::int32_t l = kiv::findIsoLanguage(code);
  const std::int32_t c = kiv::findIsoCountry(code);
  if (l < -1 || l >= kiv::kIsoLanguageRowCount) finding("language row");
  if (c < -1 || c >= kiv::kIsoCountryRowCount) finding("country row");
  return 0;
}
