// SPDX-License-Identifier: MIT
// The chunk kinds of a language file.
#pragma once

#include "stream/four_cc.h"

namespace kiv {

// Top level: the language header (tag, native language name, native
// sub-language name); also inside "STMP".
inline constexpr FourCC kLangId = makeFourCC("lang");
// Top level: application id and a second string.
inline constexpr FourCC kApidId = makeFourCC("apid");
// Top level: the comment.
inline constexpr FourCC kCmntId = makeFourCC("cmnt");
// Inside "STMP" (and allowed before "lang" at the top level): an id.
inline constexpr FourCC kRsidId = makeFourCC("RSID");
// Top level: the plural rule, one counted string holding a gettext
// Plural-Forms value ("nplurals=N; plural=EXPR;"). Readers that do not know
// it pass over it like any unknown chunk.
inline constexpr FourCC kPlfmId = makeFourCC("plfm");
// Top level, any number: a string-table part, itself a chunk sequence.
inline constexpr FourCC kStmpId = makeFourCC("STMP");
// Inside "STMP": the string-table payload.
inline constexpr FourCC kDataId = makeFourCC("data");

}  // namespace kiv
