// SPDX-License-Identifier: MIT
// LangTag as a value: a move hands the source's storage over instead of
// copying it, and the integer match modes map onto MatchMode.
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <utility>

#include "tags/lang_tag.h"

namespace kiv {
namespace {

static_assert(std::is_nothrow_move_constructible_v<LangTag>);
static_assert(std::is_nothrow_move_assignable_v<LangTag>);

// Long enough that neither the text nor its subtags fit in a string's own
// small buffer, so a copy would have to allocate new storage.
constexpr const WChar* kLongTag =
    u"language-with-a-long-primary-subtag-region-variant-extension-private";

TEST(LangTagMove, MoveConstructionKeepsTheStorage) {
  LangTag source(kLongTag);
  const WChar* text = source.getText();
  const WChar* primary = source.getPrimarySubtag();
  const LangTag moved(std::move(source));
  EXPECT_EQ(moved.getText(), text);
  EXPECT_EQ(moved.getPrimarySubtag(), primary);
  EXPECT_EQ(WString(moved.getText()), kLongTag);
}

TEST(LangTagMove, MoveAssignmentKeepsTheStorage) {
  LangTag source(kLongTag);
  const WChar* text = source.getText();
  LangTag target(u"de");
  target = std::move(source);
  EXPECT_EQ(target.getText(), text);
  EXPECT_EQ(target.getCount(), 10);
  // A moved-from tag takes a new parse.
  source.parse(u"fr-ca");
  EXPECT_EQ(source.getCount(), 2);
}

TEST(LangTagMove, CopyStillSharesNothing) {
  const LangTag source(kLongTag);
  LangTag copy(source);
  EXPECT_NE(copy.getText(), source.getText());
  copy.parse(u"x");
  EXPECT_EQ(WString(source.getText()), kLongTag);
}

TEST(MatchModeFromValue, ListedValuesKeepTheirModeOthersGiveTwo) {
  struct Case {
    std::int32_t value;
    MatchMode mode;
  };
  const Case cases[] = {
      {1, MatchMode::kSamePrimary},
      {2, MatchMode::kOtherIsPrefix},
      {4, MatchMode::kEitherIsPrefix},
      {6, MatchMode::kSameSubtags},
      {0, MatchMode::kOtherIsPrefix},
      {3, MatchMode::kOtherIsPrefix},
      {5, MatchMode::kOtherIsPrefix},
      {7, MatchMode::kOtherIsPrefix},
      {-1, MatchMode::kOtherIsPrefix},
      {-6, MatchMode::kOtherIsPrefix},
      {INT32_MIN, MatchMode::kOtherIsPrefix},
      {INT32_MAX, MatchMode::kOtherIsPrefix},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(matchModeFromValue(c.value), c.mode);
  }
  // The enumerators carry the integer values themselves.
  for (std::int32_t value : {1, 2, 4, 6}) {
    EXPECT_EQ(static_cast<std::int32_t>(matchModeFromValue(value)), value);
  }
}

}  // namespace
}  // namespace kiv
