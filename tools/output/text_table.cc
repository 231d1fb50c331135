// SPDX-License-Identifier: MIT
#include "output/text_table.h"

#include <utf8.h>

#include <algorithm>
#include <iterator>

namespace kiv::tool {
namespace {

// Aligns rows of UTF-8 text by terminal columns rather than bytes. Rows are only stored until
// print, which measures every cell before it writes anything, since a later row can still widen a
// column. Both passes measure with displayWidth, which sorts code points into zero, one or two
// columns by fixed ranges.
bool isWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool isZeroWidth(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x064B && c <= 0x065F) ||
         c == 0x200B || c == 0x200C || c == 0x200D || c == 0x200E ||
         c == 0x200F || c == 0xFEFF;
}

}  // namespace

std::size_t displayWidth(const std::string& text) {
  // A stray byte is replaced first (and then counts one column), so the
  // decoding below cannot fail.
  std::string valid;
  utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
  std::u32string points;
  utf8::utf8to32(valid.begin(), valid.end(), std::back_inserter(points));
  std::size_t width = 0;
  // An "e" followed by U+0301 counts 1 + 0, while U+4E2D counts 2.
  for (char32_t c : points) width += isZeroWidth(c) ? 0 : isWide(c) ? 2 : 1;
  return width;
}

void TextTable::addRow(std::vector<std::string> cells) {
  rows_.push_back(std::move(cells));
}

void TextTable::print(std::ostream& out) const {
  std::vector<std::size_t> widths;
  for (const auto& row : rows_) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t i = 0; i < row.size(); ++i) {
      widths[i] = std::max(widths[i], displayWidth(row[i]));
    }
  }
  for (const auto& row : rows_) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      if (i + 1 < row.size()) {
        // The first pass made widths[i] at least this cell's width, so the unsigned subtraction
        // cannot wrap. In a column 5 wide, a cell of 3 gets 5 - 3 + 2 = 4 spaces.
        line.append(widths[i] - displayWidth(row[i]) + 2, ' ');
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  }
}

}  // namespace kiv::tool
