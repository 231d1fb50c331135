// SPDX-License-Identifier: MIT
// The user's locale as a language tag ("en-us").
#pragma once

#include <cstdint>
#include <functional>

#include "tags/lang_tag.h"

namespace kiv {

// A locale query with the contract of sys::getLocaleInfoA: writes the answer
// for `type` with its terminating zero into buffer, at most `size` bytes, and
// answers the number of bytes written, terminator included, or 0 on failure.
using LocaleQuery = std::function<int(std::uint32_t locale, std::uint32_t type,
                                      char* buffer, int size)>;

// The tag of locale, built from the answers of query:
//   the ISO 639 language name (else the first two bytes of the abbreviated
//   language name, else nothing), then "-" and the ISO 3166 country name
//   (else the abbreviated country name when it is exactly two bytes long,
//   else nothing, and the "-" is dropped too); A-Z lower-cased; each byte
//   widened to one unit.
// The whole text lives in 32 bytes: each country query is given exactly the
// room that is left after the language part and the "-". Never fails; when
// every query fails the result is the empty tag.
LangTag userLocaleTagWith(std::uint32_t locale, const LocaleQuery& query);

// userLocaleTagWith over the system's locale query (sys::getLocaleInfoA).
LangTag userLocaleTag(std::uint32_t locale);

}  // namespace kiv
