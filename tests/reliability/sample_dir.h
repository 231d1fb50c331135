// SPDX-License-Identifier: MIT
// The directory the reliability tests drive the exports over: the sample
// languages, built by the independent builder (lang_file_layout.h), and
// two companion files, with the answers a manager gives for them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kiv_lang.h"
#include "lang_file_layout.h"
#include "support/kiv_text.h"
#include "support/temp_dir.h"

namespace kiv::reliability {

using test::fromKiv;
using test::KivString;
using test::openDescriptorCount;
using test::readFileBytes;
using test::TempDir;
using test::toKiv;

// A directory as the exports take it (the platform's separators).
KivString kivPath(const TempDir& dir);

// An interface string, or nullopt for a null answer.
std::optional<std::u16string> maybe(const kivChar* s);

// lang_0.kivLang, lang_1.kivLang, ... from sampleLanguages(true), then
// help_de.txt and help_en-us.txt, in a directory of its own. A test
// fixture derives from it to reach the members directly.
class SampleDir {
 public:
  explicit SampleDir(const std::string& label);

  // A manager over the directory with the prefix "lang_" (null when the
  // library gives none).
  kivLangManHandle create() const;
  // The language ids of the manager's catalog, in its order.
  static std::vector<std::u16string> listing(kivLangManHandle h);
  // The local and the default string of every id of file `index`, in
  // turn, as the manager answers them now.
  std::vector<std::optional<std::u16string>> strings(kivLangManHandle h,
                                                     int index) const;

 protected:
  TempDir dir_;
  KivString dirPath_;
  KivString prefix_ = toKiv(u"lang_");
  // The string ids of each file, then one id that no file holds.
  std::vector<std::vector<std::u16string>> ids_;
};

}  // namespace kiv::reliability
