// SPDX-License-Identifier: MIT
// Pseudo-localisation of one UI text.
//
// A pseudo-language lets a team see, before any translator is involved,
// which strings of a UI are hard-coded (they stay plain), which layouts
// break when text grows (the text is longer), where text is cut off (the
// closing bracket is missing) and which screens mishandle right-to-left
// text. Only the translatable letters change: the parts an application or
// a toolkit reads (printf directives, {name} placeholders, backslash
// escapes, markup tags and entities, leading and trailing white space)
// come through unit for unit, so `kivlang check --against` finds the same
// placeholders in the result as in its source.
#pragma once

#include "platform/text.h"

namespace kiv::tool {

enum class PseudoStyle {
  // ASCII letters become accented look-alikes, the text grows by about a
  // third (pseudoPadding) and is wrapped in "[!! " and " !!]".
  kAccented,
  // The text is wrapped in a right-to-left override: U+200F U+202E before
  // it, U+202C U+200F after it, nothing else changed.
  kRightToLeft,
};

// The pseudo-localised form of `text`. Deterministic: the same text always
// gives the same units. An empty text, or one of white space alone, stays
// as it is. A text holding U+0004 (a context before it, as in ids) keeps
// everything up to and including the last U+0004 unchanged.
WString pseudoLocalize(const WString& text, PseudoStyle style);

// `text` (a pseudo form) with the message's id shown before it, after its
// leading white space, as "⟦id⟧ " (U+27E6, U+27E7), so that a screenshot
// tells which message is which. A context before U+0004 in the id shows as
// "context|". "%", "{" and "}" of the id become their fullwidth forms
// (U+FF05, U+FF5B, U+FF5D): the mark looks the same and holds no
// placeholder a host's formatting would take an argument for.
WString withIdShown(const WString& text, const WString& id);

// The number of filler units kAccented adds to a text with `letters`
// translatable units (those outside the protected parts): 40 % of them,
// rounded up, for texts of up to 20 such units, where layouts are
// tightest and translations grow most; 30 %, rounded up, beyond.
std::size_t pseudoPadding(std::size_t letters);

}  // namespace kiv::tool
