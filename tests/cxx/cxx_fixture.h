// SPDX-License-Identifier: MIT
// Language files for the tests of kiv_lang.hpp, written through the
// library's writer. Kept apart from the tests themselves, which see only the
// public headers.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace cxx_test {

struct FixtureLang {
  std::u16string tag;
  std::u16string nativeName;
  std::u16string nativeSubName;
  std::u16string comment;
  // id and local string of each record; the local string is stored with
  // every unit, zeros included (a plural message's forms, whose default
  // string is then the id, a zero unit and the id again).
  std::vector<std::pair<std::u16string, std::u16string>> strings;
};

// Writes `lang` to `file` with the application id "cxxapp".
void writeFixtureLang(const std::filesystem::path& file,
                      const FixtureLang& lang);

}  // namespace cxx_test
