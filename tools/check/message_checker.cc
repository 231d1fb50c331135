// SPDX-License-Identifier: MIT
#include "check/message_checker.h"

#include <vector>

#include "check/placeholders.h"
#include "message/message_shape.h"

namespace kiv::tool {

// Reduces source and translation to shapes under the source's syntax and compares those. A source
// with neither syntax yields no finding, and a translation that does not parse is reported before
// any comparison. When the shapes disagree, the reason comes from that comparison, while the
// placeholders listed beside it come from a separate scan of both texts.
std::optional<std::string> messageFinding(const std::string& quotedId,
                                          const WString& source,
                                          const WString& local) {
  using message::Syntax;
  const int syntax = message::syntaxOf(source.data(), source.size());
  if (syntax == 0) return std::nullopt;
  const auto s = static_cast<Syntax>(syntax);
  const message::MessageShape def =
      message::shapeOf(s, source.data(), source.size());
  const message::MessageShape loc =
      message::shapeOf(s, local.data(), local.size());
  const char* syntaxName = s == Syntax::kPrintf ? "printf" : "brace";
  if (!loc.status.ok()) {
    return "the local string of " + quotedId + " does not parse as a " +
           syntaxName + " message like its default: " +
           message::describeFormatError(loc.status.code) + " at offset " +
           std::to_string(loc.status.offset);
  }
  const std::string why = message::compareShapes(def, loc);
  if (why.empty()) return std::nullopt;
  auto list = [s](const WString& text) {
    std::string out;
    for (const std::string& p : placeholdersOf(text)) {
      // The scan returns both kinds, so those of the other syntax are dropped: a brace message
      // holding "{0} %d" lists only "{0}".
      if ((p[0] == '%') != (s == Syntax::kPrintf)) continue;
      out += (out.empty() ? "" : " ") + p;
    }
    return out.empty() ? std::string("none") : out;
  };
  return "the placeholders of " + quotedId + " differ: local has " +
         list(local) + ", default has " + list(source) + " (" + why + ")";
}

}  // namespace kiv::tool
