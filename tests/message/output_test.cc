// SPDX-License-Identifier: MIT
// The caller's buffer: as much as fits, cut at a character's boundary, the
// full length counted, and nothing written beyond the capacity.
#include "message/output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace kiv::message {
namespace {

// Checks that Output never writes past its capacity, never splits a character and still counts the
// full length. Text goes in through units, ascii, fill or claim, and finish has to come last,
// before the buffer is read as a string. The buffers are filled with Z beforehand, so a stray
// write beyond the capacity shows up as a changed unit.
TEST(Output, ShortBuffersEndOnACharacterBoundary) {
  struct Case {
    std::size_t capacity;
    const char* expected;
  };
  // "a" U+00FC (2 bytes) U+20AC (3 bytes) U+1F600 (4 bytes)
  const std::string text = "a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80";
  // One byte is kept for the terminator. Capacity 3 leaves two, enough for "a" but only half of
  // U+00FC, so the text stops after "a". The whole text is 1 + 2 + 3 + 4 = 10 bytes and needs
  // capacity 11.
  const Case cases[] = {
      {1, ""},
      {2, "a"},
      {3, "a"},
      {4, "a\xC3\xBC"},
      {5, "a\xC3\xBC"},
      {6, "a\xC3\xBC"},
      {7, "a\xC3\xBC\xE2\x82\xAC"},
      {10, "a\xC3\xBC\xE2\x82\xAC"},
      {11, "a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    char buffer[16];
    std::memset(buffer, 'Z', sizeof buffer);
    Output<char> out(buffer, c.capacity);
    out.units(text.data(), text.size());
    out.finish();
    EXPECT_EQ(out.length(), text.size());
    EXPECT_EQ(std::string(buffer), c.expected) << c.capacity;
    for (std::size_t k = c.capacity; k < sizeof buffer; ++k) {
      EXPECT_EQ(buffer[k], 'Z') << c.capacity;
    }
  }
}

TEST(Output, ShortBuffersKeepSurrogatePairsWhole) {
  const std::u16string text = u"a\U0001F600b";
  for (std::size_t capacity = 1; capacity <= 5; ++capacity) {
    char16_t buffer[8];
    std::fill(buffer, buffer + 8, u'Z');
    Output<char16_t> out(buffer, capacity);
    out.units(text.data(), text.size());
    out.finish();
    const std::u16string got(buffer);
    // The text is four units, the emoji taking two. Capacity 3 has room for "a" and one half of
    // the pair, so the pair is left out entirely.
    const std::u16string expected = capacity <= 1   ? u""
                                    : capacity <= 3 ? u"a"
                                    : capacity == 4 ? u"a\U0001F600"
                                                    : text;
    EXPECT_EQ(got, expected) << capacity;
    EXPECT_EQ(out.length(), 4u);
  }
}

TEST(Output, ANullBufferOnlyCounts) {
  Output<char> out(nullptr, 100);
  // A null buffer overrides the capacity of 100: the length grows and nothing is stored.
  out.fill(' ', 1u << 30);
  out.ascii("abc", 3);
  out.finish();
  EXPECT_EQ(out.length(), (1u << 30) + 3);
}

TEST(Output, ClaimsOnlyWhatFitsBeforeTheTerminator) {
  struct Case {
    std::size_t capacity;
    std::size_t written;  // before the claim
    std::size_t claimed;
    bool granted;
  };
  // A claim is granted when written plus claimed stays below the capacity: 3 + 4 = 7 fits in 8, 3
  // + 5 = 8 does not. With 9 written the text has already overflowed, so even one unit is refused.
  const Case cases[] = {
      {8, 0, 7, true},   // up to the terminator's place
      {8, 0, 8, false},  // the terminator's place itself
      {8, 3, 4, true},  {8, 3, 5, false},
      {8, 9, 1, false}, {0, 0, 0, false},  // counting only
  };
  for (const Case& c : cases) {
    char buffer[16];
    std::memset(buffer, 'Z', sizeof buffer);
    Output<char> out(c.capacity == 0 ? nullptr : buffer, c.capacity);
    out.fill('a', c.written);
    char* at = out.claim(c.claimed);
    EXPECT_EQ(at != nullptr, c.granted) << c.capacity << " " << c.claimed;
    if (at != nullptr) {
      // The caller fills the claimed units itself; they are counted as soon as the claim is
      // granted.
      EXPECT_EQ(at, buffer + c.written);
      std::memset(at, 'b', c.claimed);
      EXPECT_EQ(out.length(), c.written + c.claimed);
    } else {
      EXPECT_EQ(out.length(), c.written);  // nothing counted
    }
    out.finish();
    for (std::size_t k = c.capacity; k < sizeof buffer; ++k) {
      EXPECT_EQ(buffer[k], 'Z') << c.capacity;
    }
  }
}

TEST(Output, WideAsciiStopsAtTheBuffersEnd) {
  char16_t buffer[8];
  std::fill(buffer, buffer + 8, u'Z');
  Output<char16_t> out(buffer, 4);
  out.ascii("ab", 2);
  out.ascii("cdef", 4);
  out.finish();
  // Three units fit before the terminator, so the second call is cut after "c", yet all six are
  // counted.
  EXPECT_EQ(std::u16string(buffer), u"abc");
  EXPECT_EQ(out.length(), 6u);
  for (std::size_t k = 4; k < 8; ++k) EXPECT_EQ(buffer[k], u'Z');
}

}  // namespace
}  // namespace kiv::message
