// SPDX-License-Identifier: MIT
// The join of a directory and a file name, under the rule of the caller.
#pragma once

#include "platform/text.h"

namespace kiv {

// How directoryPrefix treats the directory's end.
enum class JoinRule {
  // An empty directory is the current directory: nothing goes in front of
  // the name. A directory that ends in "\" or "/" keeps that separator;
  // any other gets sys::kPathSeparator.
  kEmptyIsCurrent,
  // One trailing "\" or "/" is dropped, then sys::kPathSeparator always
  // follows: an empty directory (or a lone separator) is the root.
  kEmptyIsRoot,
};

// The text that goes in front of a file name to make the path of that file
// in `directory` under `rule`: a path is directoryPrefix(directory, rule)
// followed by the name.
// REQUIRES: directory is not null and zero-terminated.
WString directoryPrefix(const WChar* directory, JoinRule rule);

}  // namespace kiv
