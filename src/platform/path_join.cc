// SPDX-License-Identifier: MIT
#include "platform/path_join.h"

#include "platform/platform.h"

namespace kiv {

// Copies the directory text and adjusts only its end, so that a file name can be appended
// directly.
WString directoryPrefix(const WChar* directory, JoinRule rule) {
  WString prefix(directory);
  const bool endsInSeparator =
      !prefix.empty() && isPathSeparator(prefix.back());
  switch (rule) {
    case JoinRule::kEmptyIsCurrent:
      if (!prefix.empty() && !endsInSeparator) prefix += sys::kPathSeparator;
      break;
    case JoinRule::kEmptyIsRoot:
      // With "/" as separator, "a//" loses one and regains it.
      if (endsInSeparator) prefix.pop_back();  // one only
      prefix += sys::kPathSeparator;
      break;
  }
  return prefix;
}

}  // namespace kiv
