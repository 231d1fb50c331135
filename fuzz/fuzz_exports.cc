// SPDX-License-Identifier: MIT
// Fuzz target: one language file in a directory, through the exports.
//
// The input is written as the only language file of a directory of this
// process's own; a manager is created over it (for every application, and
// for one application id), every getter of every entry is read, each entry
// is selected, the string ids found in the input (by a walk that does not
// use the library) and a few taken from its raw bytes are looked up, the
// file's tag and one from the input are matched, a companion file is
// searched, and the manager is destroyed; then the same file through a
// manager of the UTF-8 call, current and its own fallback, whose UTF-8
// answers must equal the UTF-16 ones where those convert. The exports must
// answer within
// their contract: non-null getters, 0 or 1 from setCurrentLang, an index
// or -1 from the match, and nothing may crash, leak or hang.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kiv_lang.h"
#include "kiv_lang.hpp"
#include "lang_file_layout.h"
#include "support/temp_dir.h"

namespace {

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

// The directory of this process's own, removed at exit.
const kiv::test::TempDir& langDir() {
  static const kiv::test::TempDir dir("fuzz_exports");
  return dir;
}

std::size_t length(const char16_t* s) {
  std::size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Strings of up to 12 units cut from the raw input, as ids and tags.
std::vector<std::u16string> rawStrings(const std::uint8_t* data,
                                       std::size_t size) {
  std::vector<std::u16string> out;
  for (std::size_t off = 0; off + 2 <= size && out.size() < 4;
       off += size / 4 + 2) {
    std::u16string s;
    for (std::size_t i = off; i + 1 < size && s.size() < 12; i += 2) {
      const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
      if (c == 0) break;
      s.push_back(c);
    }
    out.push_back(s);
  }
  return out;
}

void exercise(kivLangManHandle h, const std::vector<std::u16string>& ids,
              const std::vector<std::u16string>& tags) {
  const int32_t count = kivLangMan_getLangCount(h);
  if (count < 0 || count > 1) finding("count outside [0, 1] for one file");
  if (kivLangMan_getCurrentLang(h) != -1)
    finding("a new manager has a language");
  std::vector<std::u16string> fileTags;
  for (int32_t i = 0; i < count; ++i) {
    for (auto g :
         {kivLangMan_getEnglishLangName, kivLangMan_getEnglishSubLangName,
          kivLangMan_getNativeLangName, kivLangMan_getNativeSubLangName,
          kivLangMan_getLangComment, kivLangMan_getLangID}) {
      const kivChar* s = g(h, i);
      if (!s) finding("a getter answered null");
      (void)length(s);
    }
    fileTags.push_back(kivLangMan_getLangID(h, i));
  }
  const char16_t fallback[] = u"fallback";
  for (int32_t i = 0; i < count; ++i) {
    const int32_t r = kivLangMan_setCurrentLang(h, i);
    if (r != 0 && r != 1) finding("setCurrentLang answered neither 0 nor 1");
    if (kivLangMan_getCurrentLang(h) != i)
      finding("current language not stored");
    for (const std::u16string& id : ids) {
      const kivChar* s = kivLangMan_getLocalString(h, id.c_str(), fallback);
      if (!s) finding("getLocalString answered null for a non-null fallback");
      (void)length(s);
      if (const kivChar* d = kivLangMan_getDefaultString(h, id.c_str()))
        (void)length(d);
      const char16_t plural[] = u"plural";
      for (std::uint64_t n :
           {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2},
            std::uint64_t{5}, std::uint64_t{111},
            (std::uint64_t{1} << 63) + 5}) {
        const kivChar* p =
            kivLangMan_getPluralString(h, id.c_str(), n, fallback, plural);
        if (!p) finding("getPluralString answered null for non-null fallbacks");
        (void)length(p);
      }
    }
    if (r == 1 && kivLangMan_getLocalString(h, u"\xFFFF-no-such-id",
                                            fallback) != fallback)
      finding("an unknown id did not give the fallback");
  }
  const std::vector<std::u16string>* lists[] = {&fileTags, &tags};
  for (const auto* list : lists) {
    for (const std::u16string& t : *list) {
      const int32_t m = kivLangMan_findLangWithMatchingID(h, t.c_str());
      if (m < -1 || m >= count) finding("match outside the catalog");
    }
  }
  const std::u16string dir = langDir().wide();
  const kivChar* path =
      kivLangMan_findLocalFile(h, dir.c_str(), u"f", u".kivLang",
                               tags.empty() ? nullptr : tags[0].c_str());
  if (path) (void)length(path);
  if (kivLangMan_setCurrentLang(h, -1) != 1)
    finding("setCurrentLang(-1) failed");
  if (kivLangMan_getDefaultString(h, ids.empty() ? u"x" : ids[0].c_str()))
    finding("a string after selecting no language");
}

// The UTF-8 calls over the same file, with the entry as its own fallback.
void exerciseUtf8(kivLangManHandle h, const std::vector<std::u16string>& ids) {
  const int32_t count = kivLangMan_getLangCount(h);
  for (int32_t i = 0; i < count; ++i) {
    for (auto getter :
         {kivLangMan_getEnglishLangNameUtf8,
          kivLangMan_getEnglishSubLangNameUtf8,
          kivLangMan_getNativeLangNameUtf8, kivLangMan_getNativeSubLangNameUtf8,
          kivLangMan_getLangCommentUtf8, kivLangMan_getLangIDUtf8}) {
      if (getter(h, i) == nullptr) finding("a UTF-8 getter answered null");
    }
    const int32_t r = kivLangMan_setCurrentLang(h, i);
    const int32_t f = kivLangMan_setFallbackLangs(h, &i, 1);
    if ((r != 0 && r != 1) || (f != 0 && f != 1))
      finding("a selection answered neither 0 nor 1");
    const char* fallback = "fallback";
    for (const std::u16string& id : ids) {
      std::string id8;
      try {
        id8 = kiv::toUtf8(id);
      } catch (const kiv::EncodingError&) {
        continue;  // not an id a UTF-8 host can name
      }
      const char* s8 = kivLangMan_getLocalStringUtf8(h, id8.c_str(), fallback);
      if (s8 == nullptr) finding("a UTF-8 lookup answered null");
      const kivChar* s16 = kivLangMan_getLocalString(h, id.c_str(), nullptr);
      if ((s16 == nullptr) != (s8 == fallback))
        finding("the UTF-8 and UTF-16 lookups disagree on a miss");
      if (s16 != nullptr) {
        try {
          if (kiv::toUtf8(s16) != s8)
            finding("the UTF-8 answer differs from the UTF-16 one");
        } catch (const kiv::EncodingError&) {
          // An unpaired surrogate in the file: U+FFFD in the UTF-8 answer.
        }
      }
      for (std::uint64_t n : {0, 1, 2, 5, 11, 100}) {
        if (kivLangMan_getPluralStringUtf8(h, id8.c_str(), n, "1", "n") ==
            nullptr)
          finding("a UTF-8 plural lookup answered null");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  try {
    (void)langDir();
  } catch (const std::exception&) {
    finding("cannot make a temporary directory");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const kiv::test::Bytes bytes(data, data + size);
  try {
    langDir().writeFile("f.kivLang", bytes);
  } catch (const std::exception&) {
    finding("cannot write the language file");
  }

  const kiv::reliability::Layout layout = kiv::reliability::findLayout(bytes);
  std::vector<std::u16string> ids = layout.stringIds;
  if (ids.size() > 16) ids.resize(16);
  std::vector<std::u16string> tags = rawStrings(data, size);
  for (const std::u16string& s : tags) ids.push_back(s);
  tags.push_back(layout.tag);

  const std::u16string dir = langDir().wide();
  for (const char16_t* app : {static_cast<const char16_t*>(nullptr), u"app"}) {
    kivLangManHandle h = kivLangMan_create(dir.c_str(), u"", app);
    if (!h) finding("create answered null");
    exercise(h, ids, tags);
    kivLangMan_destroy(h);
  }
  const std::string dir8 = langDir().path().u8string();
  kivLangManHandle h = kivLangMan_createUtf8(dir8.c_str(), "", nullptr);
  if (!h) finding("createUtf8 answered null");
  exerciseUtf8(h, ids);
  kivLangMan_destroy(h);
  return 0;
}
