// SPDX-License-Identifier: MIT
// UTF-16 <-> UTF-8 for the benchmark inputs: the gettext contenders take
// UTF-8 keys and catalogs, the library UTF-16 ones. The conversion is the
// test support's (tests/support/utf_text.h).
#pragma once

#include "support/utf_text.h"

namespace kiv::bench {

using test::fromUtf8;
using test::toUtf8;

}  // namespace kiv::bench
