// SPDX-License-Identifier: MIT
// The forms of a plural message's local string.
//
// A plural message keeps its forms in its local string one after the other,
// each but the last followed by a zero unit. A lookup finds form k where
// the text lies, scanning the forms before it (formIn): a load then never
// reads a local text, which is most of what a catalog holds. A text kept
// in an arena can instead get a form index right after it (at the next
// 4-byte boundary after its terminator): the number of forms, then where
// each form after the first starts, in units from the text's start
// (indexForms, formAt).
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

// Where the first zero unit of text[from, length) lies, or length when
// there is none. Reads no unit outside that range.
std::uint32_t findZeroUnit(const WChar* text, std::uint32_t from,
                           std::uint32_t length);

// Whether the `length` units of text hold a zero unit: the local string of
// a plural message, its forms one after the other. False for null.
inline bool hasZeroUnit(const WChar* text, std::uint32_t length) {
  return text != nullptr && findZeroUnit(text, 0, length) < length;
}

// Form `index` of a local string of `length` units (before its
// terminator) whose forms are separated by zero units: text itself for
// form 0, the units after its index-th zero unit for another; null when
// the text has fewer zero units, and for null. Scans up to that form
// only, so a lookup pays for the forms before the one it answers, never
// for the whole table at load.
const WChar* formIn(const WChar* text, std::uint32_t length,
                    std::uint64_t index);

// Form `index` of a local string with the form index `forms` (null: one
// form); null when the text has no such form.
inline const WChar* formAt(const WChar* text, const std::uint32_t* forms,
                           std::uint64_t index) {
  if (forms == nullptr) return index == 0 ? text : nullptr;
  if (index >= forms[0]) return nullptr;
  return index == 0 ? text : text + forms[index];
}

}  // namespace kiv
