// SPDX-License-Identifier: MIT
#include "output/lang_file_output.h"

#include <exception>

#include "base/file_access.h"
#include "base/tool_error.h"
#include "base/utf_text.h"
#include "output/scratch_dir.h"
#include "output/signal_cleanup.h"
#include "resfile/lang_file_writer.h"

namespace kiv::tool {

// Runs the library's writer under signal cleanup, and gets a file's bytes by aiming that same
// write at a scratch directory and reading the result back. Errors from the writer name shownName,
// because path may be a scratch file the user never typed.
void writeLangFileAt(const std::string& path, const std::string& shownName,
                     const LangFileContent& content) {
  const WString wide = argumentToWide(path);
  try {
    // SIGINT, SIGTERM or SIGHUP during the write removes the temporary file.
    SignalCleanup cleanup;
    writeLangFile(wide.c_str(), content, &SignalCleanup::notice, nullptr);
  } catch (const std::exception&) {
    throw ToolError(shownName, "cannot write the language file");
  }
}

std::vector<std::uint8_t> builtLangFileBytes(const std::string& shownName,
                                             const LangFileContent& content) {
  // Must live until the bytes are read: its destructor removes the directory with the built file.
  ScratchDir scratch;
  const std::string path = scratch.pathOf("built.kivLang");
  writeLangFileAt(path, shownName, content);
  return readFileBytes(path);
}

}  // namespace kiv::tool
