// SPDX-License-Identifier: MIT
#include "platform/name_pattern.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kiv::sys {
namespace {

WChar foldToUpper(WChar u) {
  return (u >= u'a' && u <= u'z') ? static_cast<WChar>(u - u'a' + u'A') : u;
}

// Whether a pattern unit other than "*" admits the name unit. Equal units
// (most of a listed name) are answered before any folding.
bool unitMatches(WChar patternUnit, WChar nameUnit) {
  return patternUnit == nameUnit || patternUnit == u'?' ||
         foldToUpper(patternUnit) == foldToUpper(nameUnit);
}

}  // namespace

bool matchesNamePattern(std::u16string_view pattern, std::u16string_view name) {
  // Greedy matching with one backtrack point: the last "*" seen. Each time
  // a later unit fails, the star swallows one more unit of the name and the
  // rest of the pattern is tried again from there.
  std::size_t p = 0, n = 0;
  std::size_t starP = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
      // After the last star every unit of the pattern stands for exactly
      // one unit, so the rest can only match the name's last units: one
      // comparison instead of one try per unit the star could swallow.
      // ("prefix*.ext", the catalog's pattern, is of that kind.)
      const std::u16string_view rest = pattern.substr(p);
      if (rest.find(u'*') == std::u16string_view::npos) {
        if (name.size() - n < rest.size()) return false;
        const std::u16string_view tail = name.substr(name.size() - rest.size());
        for (std::size_t i = 0; i < rest.size(); ++i) {
          if (!unitMatches(rest[i], tail[i])) return false;
        }
        return true;
      }
    } else if (p < pattern.size() && unitMatches(pattern[p], name[n])) {
      ++p;
      ++n;
    } else if (starP != std::u16string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

int compareListingOrder(std::u16string_view a, std::u16string_view b) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  // Names of one catalog share long runs ("app_" before each tag): equal
  // units fold alike, so the run is passed four units at a time first.
  std::size_t i = 0;
  for (; i + 4 <= common; i += 4) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + i, sizeof x);
    std::memcpy(&y, b.data() + i, sizeof y);
    if (x != y) break;
  }
  for (; i < common; ++i) {
    if (a[i] == b[i]) continue;  // equal units fold alike
    const WChar x = foldToUpper(a[i]), y = foldToUpper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace kiv::sys
