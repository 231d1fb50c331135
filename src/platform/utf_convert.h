// SPDX-License-Identifier: MIT
// UTF-16 <-> UTF-8 conversion for the platform layer.
//
// The POSIX stand-in speaks UTF-8 to the system (paths, listed names, the
// "ANSI" code page), while the library speaks UTF-16. Both directions are
// total: nothing fails, damaged input is replaced, never dropped silently.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace kiv::sys {

// The UTF-8 form of `units`. A surrogate pair becomes one 4-byte sequence;
// an unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view units);
// The same, appended to `out` (no string of its own: for callers that
// gather many texts in one block).
void appendAsUtf8(std::string& out, std::u16string_view units);

// The UTF-16 form of `bytes`. Each ill-formed part (a stray continuation
// byte, a sequence cut short, an overlong form, an encoded surrogate, a
// value above U+10FFFF) becomes one U+FFFD per maximal ill-formed subpart,
// the replacement practice Unicode recommends.
WString utf8ToUtf16(std::string_view bytes);

// Whether `bytes` is well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

// --- File names --------------------------------------------------------------
//
// A POSIX file name is bytes, not text; these two keep every byte. The
// well-formed UTF-8 parts convert as above; each byte that is not part of a
// well-formed sequence becomes the lone surrogate U+DC80 + (byte - 0x80)
// ("surrogate escape"), and back. So every name the system lists converts to
// UTF-16 and back to the very same bytes, and a path built from a listed
// name opens that file.

// The UTF-16 form of a file name's bytes, ill-formed bytes escaped.
WString fileNameToUtf16(std::string_view bytes);
// The same, appended to `out` (for a listing that keeps its names in one
// block).
void appendFileNameAsUtf16(WString& out, std::string_view bytes);

// The bytes of a UTF-16 file name: false (out unspecified) for a name that
// no system name converts to, that is a lone surrogate outside
// U+DC80..U+DCFF, or escapes whose bytes would read back as other units
// (escaped bytes that together form well-formed UTF-8). Refusing those
// keeps the mapping one-to-one: no two UTF-16 names open the same file.
bool fileNameFromUtf16(std::u16string_view units, std::string& out);

}  // namespace kiv::sys
