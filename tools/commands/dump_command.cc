// SPDX-License-Identifier: MIT
// kivlang dump: a language file as JSON (lossless) or PO.
#include <cstdio>
#include <stdexcept>

#include "base/tool_error.h"
#include "base/utf_text.h"
#include "commands/commands.h"
#include "formats/json_format.h"
#include "formats/lang_file_input.h"
#include "formats/po_writer.h"
#include "output/scratch_dir.h"

namespace kiv::tool {

namespace {

// The file to dump; "-" is standard input, read from a private copy.
LangFileContent readInput(const std::string& file) {
  if (file != "-") return readLangFileOrFail(file);
  const std::vector<std::uint8_t> bytes = readStandardInput();
  ScratchDir scratch;
  const std::string copy = scratch.pathOf("stdin.kivLang");
  writeNewFile(copy, bytes, kStdinName);
  try {
    return readLangFileOrFail(copy);
  } catch (const ToolError& e) {
    throw ToolError(kStdinName, e.what(), e.exitCode());
  }
}

}  // namespace

int runDump(const DumpOptions& options) {
  LangFileContent content = readInput(options.file);
  // Everything is converted before the first byte goes out, so that a
  // failure leaves no partial dump behind.
  try {
    if (options.format == "po") {
      checkPoWritable(content);
      writePoToStdout(content);
    } else {
      std::string text = formatJsonContent(content);
      std::fwrite(text.data(), 1, text.size(), stdout);
    }
  } catch (const std::invalid_argument& e) {
    throw ToolError(options.file, e.what());
  }
  if (std::fflush(stdout) != 0) {
    throw ToolError(options.file, "cannot write the dump");
  }
  return kExitClean;
}

}  // namespace kiv::tool
