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

// The UTF-16 form of `bytes`. Each ill-formed part (a stray continuation
// byte, a sequence cut short, an overlong form, an encoded surrogate, a
// value above U+10FFFF) becomes one U+FFFD per maximal ill-formed subpart,
// the replacement practice Unicode recommends.
WString utf8ToUtf16(std::string_view bytes);

// Whether `bytes` is well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

}  // namespace kiv::sys
