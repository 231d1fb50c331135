// SPDX-License-Identifier: MIT
// Merging the sources of one build into one language file's content.
#pragma once

#include <vector>

#include "resfile/lang_file_content.h"

namespace kiv::tool {

// The content a build writes for `mains` on top of `bases`.
//
// A single main source without bases passes through unchanged, every table
// and record as it stands. Otherwise the strings are merged by id into one
// string table: each source gives the records of the string table the
// library loads from it, in order; a later record with an id that an
// earlier one has replaces it in place. The bases are merged the same way,
// then fill the result: a base record whose id the mains lack is appended,
// and a main record with an absent local string takes the base record's
// local string. Records with an absent id cannot be merged and are dropped.
// The header chunks come from the first main source that has each; the
// plural rule, when no main source has one, from the first base that has.
// REQUIRES: !mains.empty().
LangFileContent mergeSources(const std::vector<LangFileContent>& mains,
                             const std::vector<LangFileContent>& bases);

}  // namespace kiv::tool
