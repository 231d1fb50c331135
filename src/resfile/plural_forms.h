// SPDX-License-Identifier: MIT
// The forms of a plural message's local string, found once at load.
//
// A plural message keeps its forms in its local string one after the other,
// each but the last followed by a zero unit. So that a lookup reaches form k
// without scanning the forms before it, the string table stores a form
// index right after each local string that has a zero unit inside (at the
// next 4-byte boundary after its terminator): the number of forms, then
// where each form after the first starts, in units from the text's start.
// A local string without a zero unit inside (a message of one form, every
// ordinary message) gets none and costs nothing more.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text.h"
#include "resfile/string_arena.h"

namespace kiv {

// Where the form index of an indexed text of `length` units (before its
// terminator) lies.
inline const std::uint32_t* formsAfter(const WChar* text,
                                       std::uint32_t length) {
  std::uintptr_t end = reinterpret_cast<std::uintptr_t>(text + length + 1);
  end = (end + 3) & ~std::uintptr_t{3};
  return reinterpret_cast<const std::uint32_t*>(end);
}

// Gives `text` (length units and a terminator, the latest allocation of
// `arena`) its form index when it has a zero unit inside: the index goes
// right after it, and when the arena cannot place it there the text is
// copied to a new place that has room for both. Returns the text's place
// (moved or not) and sets *indexed. Raises std::bad_alloc when memory runs
// out. REQUIRES: text is null (absent, nothing done) or as above.
const WChar* indexForms(const WChar* text, std::uint32_t length,
                        StringArena& arena, bool* indexed);

// Appends the form index of `text` (length units before its terminator) to
// `out` when the text has a zero unit inside: the number of forms, then
// where each form after the first starts, in units from the text's start.
// False, with nothing appended, for a text without one (or null). The
// string table keeps the indices of a load this way, beside the payload
// whose texts stay where they were read. Raises std::bad_alloc when memory
// runs out.
bool appendFormIndex(const WChar* text, std::uint32_t length,
                     std::vector<std::uint32_t>& out);

// Form `index` of a local string with the form index `forms` (null: one
// form); null when the text has no such form.
inline const WChar* formAt(const WChar* text, const std::uint32_t* forms,
                           std::uint64_t index) {
  if (forms == nullptr) return index == 0 ? text : nullptr;
  if (index >= forms[0]) return nullptr;
  return index == 0 ? text : text + forms[index];
}

}  // namespace kiv
