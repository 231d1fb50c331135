// SPDX-License-Identifier: MIT
#include "sample_dir.h"

namespace kiv::reliability {

// Fills a temporary directory with the built sample languages and collects, as optional strings,
// what a manager over it answers. The constructor stores each file's ids, taken from findLayout's
// walk of the same bytes, under the file's number, and strings uses them as its queries.
KivString kivPath(const TempDir& dir) {
  return toKiv(test::widePath(dir.path()));
}

std::optional<std::u16string> maybe(const kivChar* s) {
  if (!s) return std::nullopt;
  return fromKiv(s);
}

SampleDir::SampleDir(const std::string& label) : dir_(label) {
  int files = 0;
  for (const SampleLanguage& lang : sampleLanguages(true)) {
    const Bytes file = buildLangFile(lang);
    dir_.writeFile("lang_" + std::to_string(files++) + ".kivLang", file);
    ids_.push_back(findLayout(file).stringIds);
    ids_.back().push_back(u"no.such.id");
  }
  dir_.writeFile("help_de.txt", Bytes{'x'});
  dir_.writeFile("help_en-us.txt", Bytes{'x'});
  dirPath_ = kivPath(dir_);
}

kivLangManHandle SampleDir::create() const {
  return kivLangMan_create(dirPath_.c_str(), prefix_.c_str(), nullptr);
}

std::vector<std::u16string> SampleDir::listing(kivLangManHandle h) {
  std::vector<std::u16string> out;
  for (int i = 0; i < kivLangMan_getLangCount(h); ++i)
    out.push_back(fromKiv(kivLangMan_getLangID(h, i)));
  return out;
}

// Selects no language itself, so the caller must first make the wanted one current. index must be
// a valid position in ids_. The null fallback keeps a missing local string apart from an empty
// one.
std::vector<std::optional<std::u16string>> SampleDir::strings(
    kivLangManHandle h, int index) const {
  std::vector<std::optional<std::u16string>> out;
  for (const std::u16string& id : ids_[static_cast<std::size_t>(index)]) {
    const KivString k = toKiv(id);
    out.push_back(maybe(kivLangMan_getLocalString(h, k.c_str(), nullptr)));
    out.push_back(maybe(kivLangMan_getDefaultString(h, k.c_str())));
  }
  return out;
}

}  // namespace kiv::reliability
