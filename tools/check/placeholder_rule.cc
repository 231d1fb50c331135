// SPDX-License-Identifier: MIT
#include "check/placeholder_rule.h"

#include <algorithm>

#include "check/placeholders.h"

namespace kiv::tool {
namespace {

// Filters the placeholders of both texts by the kind the source uses, then compares the sorted
// lists index by index, so one differing length or entry makes the texts differ.
bool sameTypes(const std::vector<std::string>& a,
               const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::string& x = a[i];
    const std::string& y = b[i];
    // Everything before the conversion letter must match exactly: "%1$x" equals "%1$X", but "%1$d"
    // and "%1$ld" differ by the length modifier.
    const bool same =
        x[0] == '%' ? x.substr(0, x.size() - 1) == y.substr(0, y.size() - 1) &&
                          argumentTypeOf(x) == argumentTypeOf(y)
                    : x == y;
    if (!same) return false;
  }
  return true;
}

}  // namespace

PlaceholderComparison comparePlaceholders(const WString& local,
                                          const WString& source) {
  // The source alone picks the kind, and the translation is filtered by the same choice.
  const bool printf = isPrintfFormat(source);
  auto relevant = [printf](std::vector<std::string> v) {
    v.erase(std::remove_if(v.begin(), v.end(),
                           [printf](const std::string& p) {
                             return (p[0] == '%') != printf;
                           }),
            v.end());
    return v;
  };
  PlaceholderComparison c;
  c.local = relevant(placeholdersOf(local));
  c.source = relevant(placeholdersOf(source));
  c.differ = !sameTypes(c.local, c.source);
  return c;
}

}  // namespace kiv::tool
