// SPDX-License-Identifier: MIT
// LangTag: a language tag such as "en-us", parsed into its subtags.
//
// A tag is a wide text of subtags joined by "-". The parse keeps the text
// exactly as given (case, empty pieces, everything) and checks nothing
// against any registry: every text parses. The one rule beyond a plain split
// is the private-use marker: a first subtag that is the single letter x or X
// stays joined, with its dash, to the piece that follows it ("x-abc-de" has
// the subtags "x-abc" and "de").
//
// Tags compare subtag by subtag from the left, unit for unit, with case
// significant: "en-us" and "EN-US" share no subtag.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace kiv {

class LangTag {
 public:
  // The empty tag: the parse of the empty text (one empty subtag), so that
  // getPrimarySubtag() is valid on every tag.
  LangTag();
  // REQUIRES: text is not null and zero-terminated.
  explicit LangTag(const WChar* text);
  // Deep copy: the two tags share nothing.
  LangTag(const LangTag& other);
  LangTag& operator=(const LangTag& other) { return assign(other); }
  ~LangTag() = default;

  // Replaces the contents by the parse of text.
  // REQUIRES: text is not null and zero-terminated.
  void parse(const WChar* text);

  // Replaces the contents by a copy of other's; assigning a tag to itself
  // leaves it unchanged. Returns this tag.
  LangTag& assign(const LangTag& other);

  // True when the text is the empty string.
  bool isEmpty() const { return text_.empty(); }

  // The whole text as given to parse. Valid while the tag lives and is not
  // parsed again or assigned.
  const WChar* getText() const { return text_.c_str(); }

  // The number of subtags; at least 1.
  std::int32_t getCount() const {
    return static_cast<std::int32_t>(subtags_.size());
  }

  // Subtag i, without its separating dashes. Valid like getText().
  // REQUIRES: 0 <= i < getCount().
  const WChar* getSubtag(std::int32_t i) const {
    return subtags_[static_cast<std::size_t>(i)].c_str();
  }

  // Subtag 0 (always present).
  const WChar* getPrimarySubtag() const { return subtags_[0].c_str(); }

  // The match score of this tag against other: the index of the first
  // subtag that differs between the two, or, when none differs before the
  // shorter tag runs out, this tag's count (so a shorter other tag that is a
  // leading part of this one scores as high as an identical tag). Not
  // symmetric. Allocates nothing.
  std::int32_t matchLength(const LangTag& other) const;

  // The match test of this tag against other under mode:
  //   always false when matchLength(other) is 0; otherwise
  //   1: true (the primary subtags are equal);
  //   2 (and 0, and every value not listed): other equals this tag or a
  //      leading part of it;
  //   4: one of the two tags equals a leading part of the other;
  //   6: both tags have the same subtags.
  bool matches(const LangTag& other, std::int32_t mode) const;

 private:
  WString text_;
  std::vector<WString> subtags_;  // at least one after the first parse
};

}  // namespace kiv
