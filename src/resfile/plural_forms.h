// SPDX-License-Identifier: MIT
// The forms of a plural message's local string, found once at load.
//
// A plural message keeps its forms in its local string one after the other,
// each but the last followed by a zero unit. So that a lookup reaches form k
// without scanning the forms before it, the string table stores for each
// local string with a zero unit inside a form index: the number of forms,
// then where each form after the first starts, in units from the text's
// start. A local string without a zero unit inside (a message of one form,
// every ordinary message) gets none.
#pragma once

#include <cstdint>

#include "platform/text.h"
#include "resfile/string_arena.h"

namespace kiv {

// The form index of `text` (`length` units before the final terminator),
// placed in `arena`; null when the text has no zero unit inside, so that
// one form. Raises std::bad_alloc when memory runs out.
// REQUIRES: text holds length units and a terminator.
const std::uint32_t* indexForms(const WChar* text, std::uint32_t length,
                                StringArena& arena);

// Form `index` of a local string with the form index `forms` (null: one
// form); null when the text has no such form.
inline const WChar* formAt(const WChar* text, const std::uint32_t* forms,
                           std::uint64_t index) {
  if (forms == nullptr) return index == 0 ? text : nullptr;
  if (index >= forms[0]) return nullptr;
  return index == 0 ? text : text + forms[index];
}

}  // namespace kiv
