// SPDX-License-Identifier: MIT
#include "formats/native_names.h"

#include <algorithm>
#include <cstring>

#include "base/locale_name.h"

namespace kiv::tool {
namespace {

template <typename Row>
const Row* findRow(const Row* rows, std::size_t count, const char* Row::*key,
                   const std::string& wanted) {
  const Row* end = rows + count;
  const Row* found = std::lower_bound(
      rows, end, wanted, [key](const Row& row, const std::string& w) {
        return std::strcmp(row.*key, w.c_str()) < 0;
      });
  if (found == end || wanted != found->*key) return nullptr;
  return found;
}

}  // namespace

NativeNames nativeNamesOfTag(const std::string& tag) {
  const std::string locale = tagToLocaleName(tag);
  if (const NativeLocaleRow* row =
          findRow(kNativeLocaleRows, kNativeLocaleCount,
                  &NativeLocaleRow::locale, locale)) {
    return {row->language, row->country};
  }
  // Without the country: "sr_RS@latin" looks up "sr@latin", "zh_Hant_TW"
  // "zh_Hant", which the table lacks, so that it gives nothing rather than
  // the name written in another script.
  const auto at = locale.find('@');
  std::string language = locale.substr(0, at);
  const std::string modifier = at == std::string::npos ? "" : locale.substr(at);
  // The parts after "_" are a four-letter script, which stays, then a
  // country, which goes.
  const auto underscore = language.find('_');
  if (underscore != std::string::npos) {
    const auto next = language.find('_', underscore + 1);
    const std::size_t length =
        (next == std::string::npos ? language.size() : next) - underscore - 1;
    language.resize(length == 4 ? underscore + 5 : underscore);
  }
  if (const NativeLanguageRow* row =
          findRow(kNativeLanguageRows, kNativeLanguageCount,
                  &NativeLanguageRow::key, language + modifier)) {
    return {row->language, {}};
  }
  return {};
}

}  // namespace kiv::tool
