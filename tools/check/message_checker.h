// SPDX-License-Identifier: MIT
// A translation held against its source through the library's formatting
// engine: what `check` reports for a message whose arguments do not fit.
#pragma once

#include <optional>
#include <string>

#include "platform/text.h"

namespace kiv::tool {

// The warning for a translation `local` of the source text `source`
// (`quotedId` names the message in it), or nothing when they fit. The
// source's syntax is what it parses as (printf with a conversion, else
// braces with a placeholder); a source that is neither is not checked.
// The translation must parse in that syntax and use the same arguments
// with compatible types, in any order (every select branch counts, and a
// select needs its `other`).
std::optional<std::string> messageFinding(const std::string& quotedId,
                                          const WString& source,
                                          const WString& local);

}  // namespace kiv::tool
