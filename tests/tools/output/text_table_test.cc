// SPDX-License-Identifier: MIT
// Tables laid out by terminal columns.
#include "output/text_table.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/utf_text.h"

namespace kiv::tool {
namespace {

TEST(TextTableTest, AlignsByTerminalColumns) {
  EXPECT_EQ(displayWidth("abc"), 3u);
  EXPECT_EQ(displayWidth("日本語"), 6u);
  EXPECT_EQ(displayWidth("العربية"), 7u);
  EXPECT_EQ(displayWidth("e\xcc\x81"), 1u);  // e and a combining acute
  EXPECT_EQ(displayWidth("\xff"), 1u);       // a stray byte
  TextTable table;
  table.addRow({"a", "日本", "x"});
  table.addRow({"bbb", "c", ""});
  std::ostringstream out;
  table.print(out);
  EXPECT_EQ(out.str(), "a    日本  x\nbbb  c\n");
}

}  // namespace
}  // namespace kiv::tool
