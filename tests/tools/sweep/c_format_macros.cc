// SPDX-License-Identifier: MIT
#include "c_format_macros.h"

#include <cinttypes>
#include <cstring>

namespace kiv::tool {
namespace {

struct Macro {
  const char* name;
  const char* value;
};

// #c spells the name and ## pastes the macro itself: for d, the first entry pairs the text "PRId8"
// with whatever PRId8 expands to here.
#define KIV_PRI_SIZES(c)                                                      \
  {"PRI" #c "8", PRI##c##8}, {"PRI" #c "16", PRI##c##16},                     \
      {"PRI" #c "32", PRI##c##32}, {"PRI" #c "64", PRI##c##64},               \
      {"PRI" #c "LEAST8", PRI##c##LEAST8},                                    \
      {"PRI" #c "LEAST16", PRI##c##LEAST16},                                  \
      {"PRI" #c "LEAST32", PRI##c##LEAST32},                                  \
      {"PRI" #c "LEAST64", PRI##c##LEAST64},                                  \
      {"PRI" #c "FAST8", PRI##c##FAST8}, {"PRI" #c "FAST16", PRI##c##FAST16}, \
      {"PRI" #c "FAST32", PRI##c##FAST32},                                    \
      {"PRI" #c "FAST64", PRI##c##FAST64}, {"PRI" #c "MAX", PRI##c##MAX}, {   \
    "PRI" #c "PTR", PRI##c##PTR                                               \
  }

constexpr Macro kMacros[] = {KIV_PRI_SIZES(d), KIV_PRI_SIZES(i),
                             KIV_PRI_SIZES(o), KIV_PRI_SIZES(u),
                             KIV_PRI_SIZES(x), KIV_PRI_SIZES(X)};

#undef KIV_PRI_SIZES

// The whole name has to match, case included; null tells the caller to leave the text alone.
const char* valueOf(const std::string& name) {
  for (const Macro& m : kMacros) {
    if (name == m.name) return m.value;
  }
  return nullptr;
}

// What may stand between "%" and a macro: a position, flags, a width, a
// precision.
bool isDirectivePart(char c) {
  return (c >= '0' && c <= '9') || std::strchr("$-+ #'.*I", c) != nullptr;
}

}  // namespace

std::string expandCFormatMacros(const std::string& text) {
  if (text.find("%") == std::string::npos ||
      text.find('<') == std::string::npos) {
    return text;
  }
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '%') {
      out += text[i++];
      continue;
    }
    // An escaped percent is taken as a pair. Otherwise, in "100%% <PRIu64>", the second % would
    // open a directive, the space would pass as a flag and the macro would be expanded.
    if (i + 1 < text.size() && text[i + 1] == '%') {
      out += "%%";
      i += 2;
      continue;
    }
    out += text[i++];
    while (i < text.size() && isDirectivePart(text[i])) out += text[i++];
    if (i < text.size() && text[i] == '<') {
      // With no closing bracket or an unknown name, i stays on the '<', which the next rounds copy
      // as plain text.
      const auto close = text.find('>', i);
      if (close != std::string::npos) {
        // For "%<PRIu64>", i is 1 and close is 8, so the six characters from index 2 are looked
        // up.
        if (const char* value = valueOf(text.substr(i + 1, close - i - 1))) {
          out += value;
          // The value ends in its conversion letter, so the directive is complete and scanning
          // resumes after the '>'.
          i = close + 1;
        }
      }
    }
  }
  return out;
}

}  // namespace kiv::tool
