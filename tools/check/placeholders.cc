// SPDX-License-Identifier: MIT
#include "check/placeholders.h"

#include <algorithm>

namespace kiv::tool {
namespace {

bool isAsciiAlnum(WChar c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
         (c >= 'A' && c <= 'Z') || c == '_';
}

bool inSet(WChar c, const char* set) {
  for (; *set; ++set) {
    if (c == static_cast<WChar>(*set)) return true;
  }
  return false;
}

// Reads the printf conversion at text[i] == '%' (not "%%"):
// %[position$][flags][width][.precision][length]conversion, the flags
// glibc's "I" included. Returns the index of its conversion letter, or npos
// when what follows the "%" is no conversion. `position` gets "N$" or "",
// `length` the length modifier; `padOnly` is set for a padding flag ("-",
// " ", "0") without a width, which pads nothing: "99% of" and
// "%-encoding" are prose, not conversions.
std::size_t scanConversion(const WString& text, std::size_t i,
                           std::string& position, std::string& length,
                           bool& padOnly) {
  const std::size_t n = text.size();
  std::size_t j = i + 1;
  position.clear();
  length.clear();
  std::size_t k = j;
  while (k < n && text[k] >= '0' && text[k] <= '9') ++k;
  if (k > j && k < n && text[k] == '$') {
    for (std::size_t m = j; m <= k; ++m) position += static_cast<char>(text[m]);
    j = k + 1;
  }
  const std::size_t flagsStart = j;
  while (j < n && inSet(text[j], "-+ #0'I")) ++j;
  const std::size_t widthStart = j;
  while (j < n && inSet(text[j], "0123456789*.")) ++j;
  padOnly = false;
  for (std::size_t f = flagsStart; f < widthStart; ++f) {
    if (inSet(text[f], "- 0") && widthStart == j) padOnly = true;
  }
  while (j < n && inSet(text[j], "hlLqjzt"))
    length += static_cast<char>(text[j++]);
  if (j < n && inSet(text[j], "diouxXeEfFgGaAcspnm")) return j;
  return WString::npos;
}

}  // namespace

char argumentTypeOf(const std::string& placeholder) {
  if (placeholder.empty() || placeholder[0] != '%') return 0;
  switch (placeholder.back()) {
    case 'd':
    case 'i':
      return 'd';
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      return 'u';
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      return 'f';
    default:
      return placeholder.back();
  }
}

bool isPrintfFormat(const WString& text) {
  bool any = false;
  std::string position, length;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 1 < text.size() && text[i + 1] == '%') {
      ++i;
      continue;
    }
    bool padOnly = false;
    const std::size_t end = scanConversion(text, i, position, length, padOnly);
    if (end == WString::npos || padOnly) return false;
    any = true;
    i = end;
  }
  return any;
}

std::vector<std::string> placeholdersOf(const WString& text) {
  // Conversions without a position are consumed in order, so each gets the
  // position it takes ("%s %d" reads as "%1$s %2$d"): a translation may use
  // either form, and one that swaps two types is told apart.
  std::vector<std::string> out;
  int nextPosition = 1;
  const std::size_t n = text.size();
  std::string position, length;
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] == '%') {
      if (i + 1 < n && text[i + 1] == '%') {
        ++i;
        continue;
      }
      bool padOnly = false;
      const std::size_t j = scanConversion(text, i, position, length, padOnly);
      if (j != WString::npos && text[j] != 'm') {
        std::string directive = "%" + position;
        if (position.empty()) directive += std::to_string(nextPosition++) + "$";
        directive += length + static_cast<char>(text[j]);
        out.push_back(directive);
        i = j;
      }
    } else if (text[i] == '{') {
      if (i + 1 < n && text[i + 1] == '{') {
        ++i;
        continue;
      }
      // "${NAME}" and "\N{NAME}" are a shell's and a regex's, not ours.
      if ((i >= 1 && text[i - 1] == '$') ||
          (i >= 2 && text[i - 2] == '\\' && isAsciiAlnum(text[i - 1]))) {
        continue;
      }
      std::size_t j = i + 1;
      while (j < n && isAsciiAlnum(text[j])) ++j;
      if (j > i + 1 && j < n && text[j] == '}') {
        std::string name = "{";
        for (std::size_t m = i + 1; m < j; ++m)
          name += static_cast<char>(text[m]);
        out.push_back(name + "}");
        i = j;
      }
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace kiv::tool
