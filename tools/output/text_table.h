// SPDX-License-Identifier: MIT
// TextTable: rows of UTF-8 cells printed in aligned columns.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kiv::tool {

class TextTable {
 public:
  // Appends a row; a row may hold fewer cells than another (it then ends
  // early, the columns still follow the longest row).
  void addRow(std::vector<std::string> cells);
  // Every column padded to its widest cell (in terminal columns: East
  // Asian wide characters count two), two spaces between columns, no
  // trailing blanks.
  void print(std::ostream& out) const;

 private:
  std::vector<std::vector<std::string>> rows_;
};

// The number of terminal columns a UTF-8 text takes.
std::size_t displayWidth(const std::string& text);

}  // namespace kiv::tool
