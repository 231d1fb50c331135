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
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace kiv {

// The rules of LangTag::matches. The values are those of the integer modes
// that callers of the chunk finder pass (matchModeFromValue).
enum class MatchMode : std::int32_t {
  kSamePrimary = 1,     // the primary subtags are equal
  kOtherIsPrefix = 2,   // other equals this tag or a leading part of it
  kEitherIsPrefix = 4,  // one of the two equals a leading part of the other
  kSameSubtags = 6,     // both tags have the same subtags
};

// The mode of an integer mode value: 1, 2, 4 and 6 give their own mode; 0
// and every value not listed give kOtherIsPrefix, so that no value is
// refused.
constexpr MatchMode matchModeFromValue(std::int32_t value) {
  switch (value) {
    case 1:
    case 4:
    case 6:
      return static_cast<MatchMode>(value);
    default:
      return MatchMode::kOtherIsPrefix;
  }
}

class LangTag {
 public:
  // The empty tag: the parse of the empty text (one empty subtag), so that
  // getPrimarySubtag() is valid on every tag.
  LangTag();
  // REQUIRES: text is not null and zero-terminated.
  explicit LangTag(const WChar* text);
  // Copies and moves are the members' own (no operation is declared, so
  // that a move is a move): a copy shares nothing with its source; a
  // moved-from tag may only be destroyed, assigned or parsed again.

  // Replaces the contents by the parse of text.
  // REQUIRES: text is not null and zero-terminated.
  void parse(const WChar* text);

  // Replaces the contents by a copy of other's; assigning a tag to itself
  // leaves it unchanged. A failed allocation leaves this tag as it was,
  // where the copy assignment leaves a valid tag of unspecified contents.
  // Returns this tag.
  LangTag& assign(const LangTag& other);

  // Exchanges the contents of the two tags, without a copy or an
  // allocation.
  void swap(LangTag& other) noexcept {
    text_.swap(other.text_);
    subtags_.swap(other.subtags_);
  }

  // True when the text is the empty string.
  bool isEmpty() const { return text_.empty(); }

  // The whole text as given to parse. Valid while the tag lives and is not
  // parsed again or assigned.
  const WChar* getText() const { return text_.c_str(); }

  // The number of subtags; at least 1.
  std::int32_t getCount() const {
    return subtags_.empty() ? 1 : static_cast<std::int32_t>(subtags_.size());
  }

  // Subtag i, without its separating dashes. Valid like getText().
  // REQUIRES: 0 <= i < getCount().
  const WChar* getSubtag(std::int32_t i) const {
    return subtags_.empty() ? text_.c_str()
                            : subtags_[static_cast<std::size_t>(i)].c_str();
  }

  // Subtag 0 (always present).
  const WChar* getPrimarySubtag() const { return getSubtag(0); }

  // The match score of this tag against other: the index of the first
  // subtag that differs between the two, or, when none differs before the
  // shorter tag runs out, this tag's count (so a shorter other tag that is a
  // leading part of this one scores as high as an identical tag). Not
  // symmetric. Allocates nothing.
  std::int32_t matchLength(const LangTag& other) const;

  // The match test of this tag against other under mode: always false when
  // matchLength(other) is 0; otherwise as the mode says.
  bool matches(const LangTag& other, MatchMode mode) const;

 private:
  // Subtag i as a view (its length without a scan).
  std::u16string_view subtagView(std::int32_t i) const {
    if (subtags_.empty()) return text_;
    return subtags_[static_cast<std::size_t>(i)];
  }

  WString text_;
  // The subtags of a text of two or more; empty for a text of one subtag
  // (the empty text included), which is its own subtag: text_ holds it, so
  // that making or resetting an empty tag (every header read does both)
  // allocates nothing, and a one-subtag tag ("de", most of a catalog's)
  // allocates no list.
  std::vector<WString> subtags_;
};

}  // namespace kiv
