// SPDX-License-Identifier: MIT
// Writing a built language file to the target a user names, as the tools
// of the trade do.
#pragma once

#include <string>

#include "resfile/lang_file_content.h"

namespace kiv::tool {

// Writes `content` as a language file to `target`:
// - "-": to standard output;
// - a symbolic link: to the file the link (chain) leads to, which is then
//   handled as below; the link stays;
// - a path under /dev/ or /proc/, or an existing file that is not a
//   regular file (a device, a FIFO): written in place, never replaced;
// - otherwise the file is built beside the target and moved over it only
//   when complete (writeLangFile), so a failure leaves the old target; an
//   existing target keeps its permission bits and, where the user may set
//   them, its owner and group.
// Raises ToolError (subject `target`) on failure; a directory is refused.
void writeLangFileTo(const std::string& target, const LangFileContent& content);

}  // namespace kiv::tool
