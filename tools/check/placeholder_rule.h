// SPDX-License-Identifier: MIT
// The one rule by which `check` and `status` decide that a translation's
// placeholders do not fit its source text.
#pragma once

#include <string>
#include <vector>

#include "platform/text.h"

namespace kiv::tool {

struct PlaceholderComparison {
  bool differ = false;
  // The placeholders the rule compares (placeholdersOf, less those that
  // do not count for the source text), for the message that says so.
  std::vector<std::string> local;
  std::vector<std::string> source;
};

// Compares the placeholders of a translation with those of its source
// text (the msgid; ordinary messages, not a plural message's forms). A file
// keeps no format flags, so printf conversions count only where the source
// reads as a printf format throughout (isPrintfFormat: as xgettext decides
// which strings are one), so that a strftime format or a lone "%" raises no
// alarm, and {name} placeholders only where it does not. Conversions that
// take the same type of argument may stand for each other ("%x" for "%X",
// "%i" for "%d"), as msgfmt -c allows.
PlaceholderComparison comparePlaceholders(const WString& local,
                                          const WString& source);

}  // namespace kiv::tool
