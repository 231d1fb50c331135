// SPDX-License-Identifier: MIT
// UTF-8 <-> UTF-16 for tests and benchmarks that meet UTF-8 text (gettext,
// PO files, JSON), on top of utfcpp. Native builds only (utfcpp's headers
// live in the host's include directory).
#pragma once

#include <string>

#include "kiv_lang.h"

namespace kiv::test {

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(const std::u16string& text);
// A zero-terminated interface string to UTF-8 (the same rule); null gives
// "(null)", for test messages.
std::string toUtf8(const kivChar* text);
// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD.
std::u16string fromUtf8(const std::string& text);

}  // namespace kiv::test
