// SPDX-License-Identifier: MIT
// The ICU contender: a resource bundle that genrb compiles from a table of
// the same keys and strings, opened with ures_open and read with
// ures_getStringByKey, as an application reads its bundle.
#pragma once

#include <unicode/ures.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gettext_catalog.h"

namespace kiv::bench {

// Whether ICU takes `id` as a key: invariant ASCII characters only.
bool isIcuKey(const std::string& id);

// Writes `messages` as the table of the locale "de" and compiles it with
// genrb into dir/de.res. ICU's keys are invariant ASCII characters only: a
// message whose id holds any other character makes the build fail. Answers
// an empty text on success, else what went wrong.
std::string buildIcuBundle(const std::filesystem::path& dir,
                           const std::vector<PoMessage>& messages);

// The bundle "de" of the directory; ok() tells whether it opened.
class IcuBundle {
 public:
  explicit IcuBundle(const std::filesystem::path& dir);
  ~IcuBundle();
  IcuBundle(const IcuBundle&) = delete;
  IcuBundle& operator=(const IcuBundle&) = delete;

  bool ok() const { return bundle_ != nullptr; }
  // The string of `key` (its length in *length), or null when the bundle
  // lacks it.
  const UChar* find(const char* key, std::int32_t* length) const {
    UErrorCode status = U_ZERO_ERROR;
    const UChar* s = ures_getStringByKey(bundle_, key, length, &status);
    return U_SUCCESS(status) ? s : nullptr;
  }

 private:
  UResourceBundle* bundle_ = nullptr;
};

}  // namespace kiv::bench
