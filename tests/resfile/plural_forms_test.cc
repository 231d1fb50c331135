// SPDX-License-Identifier: MIT
// The forms of plural local strings: found where a loaded table keeps its
// texts, and through a form index made next to a text whichever way an
// arena's blocks fall, every form answered.
#include "resfile/plural_forms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "resfile/string_arena.h"
#include "resfile/string_table.h"
#include "stream/memory_stream.h"
#include "support/fixture_builder.h"

namespace kiv {
namespace {

// Forms "f<i>-<k>" of varied lengths, joined by zero units.
std::u16string formsText(int i, int count) {
  std::u16string text;
  for (int k = 0; k < count; ++k) {
    // Separators go only between forms: formsText(8, 1) is "fx8-0", and formsText(8, 2) is
    // "fx8-0", a zero unit and "fx8-1".
    if (k > 0) text.push_back(0);
    text += u"f" + std::u16string(static_cast<std::size_t>(i % 7), u'x');
    for (char c : std::to_string(i) + "-" + std::to_string(k))
      text.push_back(static_cast<char16_t>(c));
  }
  return text;
}

// Form k of formsText(i, ...): the part after the k-th zero unit.
std::u16string formOf(int i, int k) {
  // With k + 1 forms built, form k is the last one, so the part after the last zero unit is the
  // answer.
  const std::u16string text = formsText(i, k + 1);
  return text.substr(text.rfind(u'\0') == std::u16string::npos || k == 0
                         ? 0
                         : text.rfind(u'\0') + 1);
}

// Copies text (and its terminator) into the arena as the table does.
WChar* place(StringArena& arena, const std::u16string& text) {
  auto* units = static_cast<WChar*>(
      arena.allocate(2 * (text.size() + 1), alignof(WChar)));
  // The size comes from the string's own length, not from its first zero unit, so the forms behind
  // a separator are copied too.
  std::memcpy(units, text.c_str(), 2 * (text.size() + 1));
  return units;
}

// placed must be the pointer indexForms returned, since the index is looked up from that text's
// end. A failed ASSERT leaves only this helper; the calling test goes on.
void expectForms(const WChar* placed, const std::u16string& text, int i,
                 int count) {
  const std::uint32_t* forms =
      formsAfter(placed, static_cast<std::uint32_t>(text.size()));
  ASSERT_EQ(forms[0], static_cast<std::uint32_t>(count)) << i;
  for (int k = 0; k < count; ++k) {
    const WChar* form = formAt(placed, forms, static_cast<std::uint64_t>(k));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(std::u16string(form), formOf(i, k)) << i << " form " << k;
  }
  EXPECT_EQ(formAt(placed, forms, static_cast<std::uint64_t>(count)), nullptr);
  // ~0 plus one wraps to 0, so a bound tested as k + 1 > count would let this index through.
  EXPECT_EQ(formAt(placed, forms, ~std::uint64_t{0}), nullptr);
}

TEST(PluralForms, IndexSitsNextToItsText) {
  StringArena arena;
  for (int i = 0; i < 5000; ++i) {
    const int count = 1 + i % 6;
    const std::u16string text = formsText(i, count);
    WChar* units = place(arena, text);
    // true is the wrong answer for a text of one form, so indexForms has to write the flag there
    // and not just leave it.
    bool indexed = true;
    const WChar* placed = indexForms(
        units, static_cast<std::uint32_t>(text.size()), arena, &indexed);
    ASSERT_EQ(indexed, count > 1) << i;
    if (indexed) {
      expectForms(placed, text, i, count);
    } else {
      EXPECT_EQ(placed, units);
    }
  }
}

TEST(PluralForms, ATextAtTheEndOfABlockMovesNextToItsIndex) {
  // How many 2-byte pieces the arena's first block holds.
  std::size_t pieces = 0;
  {
    StringArena probe;
    const auto* first = static_cast<const unsigned char*>(probe.allocate(2, 2));
    // The count grows while each piece directly follows the one before; the first that does not is
    // left out.
    for (pieces = 1; probe.allocate(2, 2) == first + 2 * pieces; ++pieces) {
    }
  }
  const std::u16string text = formsText(3, 4);
  const std::size_t units = text.size() + 1;
  // Four forms of 7 units and 3 separators make 31, or 32 with the terminator. More than 40 pieces
  // keep the unsigned pieces - units - gap from wrapping for a gap of up to 7.
  ASSERT_GT(pieces, units + 8);
  int moved = 0;
  // The text ends 0 to 7 pieces before the block's end: in the first cases
  // its index has no room after it.
  for (std::size_t gap = 0; gap < 8; ++gap) {
    SCOPED_TRACE(gap);
    StringArena arena;
    // Leaves room for the text and gap more pieces; with gap 0 the terminator takes the block's
    // last two bytes.
    for (std::size_t p = 0; p < pieces - units - gap; ++p) arena.allocate(2, 2);
    WChar* at = place(arena, text);
    bool indexed = false;
    const WChar* placed = indexForms(
        at, static_cast<std::uint32_t>(text.size()), arena, &indexed);
    ASSERT_TRUE(indexed);
    moved += placed != at;
    expectForms(placed, text, 3, 4);
  }
  // Without a single move, the case this test is for would not have been met.
  EXPECT_GT(moved, 0);
}

TEST(PluralForms, EveryFormOfALoadedLocalStringIsFound) {
  std::vector<test::StringRecord> records;
  for (int i = 0; i < 3000; ++i) {
    // Letter and dots together are different for each i: 0 gives "ida.", 26 gives "ida.." and 27
    // gives "idb..".
    const std::u16string id =
        u"id" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
        std::u16string(static_cast<std::size_t>(i / 26 + 1), u'.');
    records.push_back({0, id, formsText(i, 1 + i % 6),
                       std::u16string(u"a\0b", 3), std::nullopt});
  }
  records.push_back({0, u"empty forms", std::u16string(u"\0\0", 2),
                     std::nullopt, std::nullopt});
  records.push_back({0, u"absent", std::nullopt, std::nullopt, std::nullopt});
  records.push_back({0, u"empty", u"", std::nullopt, std::nullopt});
  Ref<MemoryStream> stream = MemoryStream::create(test::stringTable(records));
  StringTable table;
  table.loadData(*stream);
  for (int i = 0; i < 3000; ++i) {
    const StringEntry* e =
        table.find(records[static_cast<std::size_t>(i)].id->c_str());
    ASSERT_NE(e, nullptr) << i;
    const int count = 1 + i % 6;
    EXPECT_EQ(e->localLength(), formsText(i, count).size());
    // The length is passed because a string made from the pointer alone would stop at the first
    // separator. A single form, below, is read up to exactly that unit.
    EXPECT_EQ(std::u16string(e->localString(), e->localLength()),
              formsText(i, count));
    EXPECT_EQ(hasZeroUnit(e->localString(), e->localLength()), count > 1);
    // k runs up to count itself, the first index without a form.
    for (int k = 0; k <= count; ++k) {
      const WChar* form = formIn(e->localString(), e->localLength(),
                                 static_cast<std::uint64_t>(k));
      if (k == count) {
        EXPECT_EQ(form, nullptr);
      } else {
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(std::u16string(form), formOf(i, k));
      }
    }
  }
  const StringEntry* e = table.find(u"empty forms");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->localLength(), 2u);
  EXPECT_TRUE(hasZeroUnit(e->localString(), e->localLength()));
  // Two zero units part three empty forms, at offsets 0, 1 and 2, the last being the terminator;
  // index 3 is past the end.
  for (std::uint64_t k = 0; k < 3; ++k) {
    const WChar* form = formIn(e->localString(), e->localLength(), k);
    ASSERT_NE(form, nullptr) << k;
    EXPECT_EQ(std::u16string(form), u"") << k;
  }
  EXPECT_EQ(formIn(e->localString(), e->localLength(), 3), nullptr);
  for (const char16_t* id : {u"absent", u"empty"}) {
    e = table.find(id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->localLength(), 0u);
    EXPECT_FALSE(hasZeroUnit(e->localString(), e->localLength()));
    EXPECT_EQ(formIn(e->localString(), e->localLength(), 1), nullptr);
  }
}

}  // namespace
}  // namespace kiv
