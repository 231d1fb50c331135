// SPDX-License-Identifier: MIT
// UTF-16 <-> UTF-8 for the benchmark inputs: the gettext contenders take
// UTF-8 keys and catalogs, the library UTF-16 ones.
#pragma once

#include <string>

namespace kiv::bench {

// Unpaired surrogates become U+FFFD.
std::string toUtf8(const std::u16string& text);
// Malformed bytes become U+FFFD.
std::u16string fromUtf8(const std::string& text);

}  // namespace kiv::bench
