// SPDX-License-Identifier: MIT
// The platform test and the four text conversions of the catalog scan and
// the companion-file search.
#pragma once

#include <string>

#include "platform/text.h"

namespace kiv {

// Whether the system is of the NT family, whose wide file and listing calls
// take wide paths. Asks the system (getVersionPlatformId) on every call.
bool isWindowsNT();

// `text` in the system's ANSI code page (UTF-8 on POSIX): the size query
// and the conversion with code page CP_ACP, no flags, the source up to its
// terminating zero. REQUIRES: text is not null. The empty string when the
// system refuses the conversion.
std::string wideToAnsi(const WChar* text);

// The reverse of wideToAnsi, by the same two-call sequence.
// REQUIRES: text is not null. The empty string when the system refuses.
WString ansiToWide(const char* text);

// Each 16-bit unit's low byte (codes for the ISO tables).
// REQUIRES: text is not null.
std::string wideToBytes(const WChar* text);

// Each byte, unsigned, widened to the unit of the same value, so that ISO
// 8859-1 text becomes the same text in UTF-16. REQUIRES: text is not null.
WString bytesToWide(const char* text);

}  // namespace kiv
