// SPDX-License-Identifier: MIT
// The placeholders of a text: printf conversions and {name} placeholders,
// as the checks compare them between a string and its translation.
#pragma once

#include <string>
#include <vector>

#include "platform/text.h"

namespace kiv::tool {

// The printf-style conversions ("%s", "%1$d", ...; "%%" is no placeholder)
// and the {name} placeholders ("{count}", "{0}"; "{{" is no placeholder)
// of a text, each once per use, sorted. A conversion without a position
// is given the one printf takes it from ("%s %d" gives "%1$s", "%2$d").
// glibc's "I" flag is read as a flag; "%m" (glibc's error text) takes no
// argument and is no placeholder.
std::vector<std::string> placeholdersOf(const WString& text);

// True when every "%" of `text` begins a printf conversion (or "%%") and
// there is at least one: the strings xgettext would take for a C format.
// "%d of %s" is one; "%H:%M", "100%" and "no percent" are none.
bool isPrintfFormat(const WString& text);

// The kind of argument a placeholder of placeholdersOf takes, the same for
// conversions that stand for each other: 'd' for d and i, 'u' for o, u, x
// and X, 'f' for the floating conversions, else the conversion letter; 0
// for a {name}. The length modifier is not part of it.
char argumentTypeOf(const std::string& placeholder);

}  // namespace kiv::tool
