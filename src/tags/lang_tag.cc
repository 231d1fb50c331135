// SPDX-License-Identifier: MIT
#include "tags/lang_tag.h"

namespace kiv {
namespace {

constexpr WChar kDash = u'-';

bool isPrivateUseMarker(WChar c) { return c == u'x' || c == u'X'; }

}  // namespace

LangTag::LangTag() { parse(u""); }

LangTag::LangTag(const WChar* text) { parse(text); }

void LangTag::parse(const WChar* text) {
  if (text[0] == 0) {
    // The empty text: its one empty subtag is the text (see subtags_), so
    // this step allocates nothing and cannot fail.
    subtags_.clear();
    text_.clear();
    return;
  }
  WString whole(text);
  const std::size_t length = whole.size();
  // A first piece "x" or "X" followed by a dash is a private-use marker: that
  // dash joins the marker to the next piece instead of ending a subtag.
  const bool privateUse =
      length >= 2 && isPrivateUseMarker(whole[0]) && whole[1] == kDash;

  std::int32_t count = 1;
  for (std::size_t i = 0; i < length; ++i) {
    if (whole[i] == kDash && !(privateUse && i == 1)) ++count;
  }
  if (count == 1) {
    // One subtag, the whole text (a private-use marker's dash included):
    // the text stands for it (see subtags_).
    text_ = std::move(whole);
    subtags_.clear();
    return;
  }

  std::vector<WString> subtags;
  subtags.reserve(static_cast<std::size_t>(count));
  std::size_t start = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    std::size_t end = whole.find(kDash, start);
    if (i == 0 && privateUse) end = whole.find(kDash, 2);
    if (end == WString::npos) end = length;
    subtags.emplace_back(whole, start, end - start);
    start = end + 1;
  }

  text_ = std::move(whole);
  subtags_ = std::move(subtags);
}

LangTag& LangTag::assign(const LangTag& other) {
  if (this == &other) return *this;
  // Copy into locals first so that a failed allocation leaves this tag as it
  // was.
  std::vector<WString> subtags(other.subtags_);
  WString text(other.text_);
  subtags_ = std::move(subtags);
  text_ = std::move(text);
  return *this;
}

std::int32_t LangTag::matchLength(const LangTag& other) const {
  const std::int32_t count = getCount();
  const std::int32_t otherCount = other.getCount();
  const std::int32_t shorter = count < otherCount ? count : otherCount;
  for (std::int32_t i = 0; i < shorter; ++i) {
    if (subtagView(i) != other.subtagView(i)) return i;
  }
  return count;
}

bool LangTag::matches(const LangTag& other, MatchMode mode) const {
  const std::int32_t n = matchLength(other);
  if (n == 0) return false;
  switch (mode) {
    case MatchMode::kSamePrimary:
      return true;
    case MatchMode::kOtherIsPrefix:
      return n >= other.getCount();
    case MatchMode::kEitherIsPrefix:
      return n >= getCount();
    case MatchMode::kSameSubtags:
      return n == getCount() && n == other.getCount();
  }
  return false;  // no other value is made (matchModeFromValue)
}

}  // namespace kiv
