// SPDX-License-Identifier: MIT
// kivlang dump: a language file as JSON (lossless), PO, XLIFF or TS.
#include <cerrno>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

#include "base/file_access.h"
#include "base/tool_error.h"
#include "base/utf_text.h"
#include "commands/commands.h"
#include "formats/bilingual_writers.h"
#include "formats/json_writer.h"
#include "formats/lang_file_input.h"
#include "formats/po_writer.h"
#include "formats/source_formats.h"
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
  std::optional<LangFileContent> reference;
  if (options.against) {
    if (options.format == "json" || options.format == "po") {
      throw ToolError("--against",
                      "only the xliff, xliff2 and ts formats take a reference");
    }
    reference = readAnySource(*options.against);
  }
  const LangFileContent* ref = reference ? &*reference : nullptr;
  try {
    if (options.format == "xliff" || options.format == "xliff2" ||
        options.format == "ts") {
      const std::string text =
          options.format == "xliff"    ? formatXliff(content, ref)
          : options.format == "xliff2" ? formatXliff2(content, ref)
                                       : formatTs(content, ref);
      std::fwrite(text.data(), 1, text.size(), stdout);
    } else if (options.format == "po") {
      checkPoWritable(content);
      // Through a file of our own: libgettextpo's writer does not tell a
      // caller that standard output took nothing.
      ScratchDir scratch;
      const std::string path = scratch.pathOf("dump.po");
      writePoFile(content, path);
      const std::vector<std::uint8_t> bytes = readFileBytes(path);
      errno = 0;
      std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    } else {
      std::string text = formatJsonContent(content);
      errno = 0;
      std::fwrite(text.data(), 1, text.size(), stdout);
    }
  } catch (const std::invalid_argument& e) {
    std::string why = e.what();
    if (options.format == "xliff" &&
        why.find("control character") != std::string::npos) {
      why +=
          " (XLIFF 1.2 has no element for it; --format xliff2 and ts carry "
          "it)";
    }
    throw ToolError(options.file, why);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    throw ToolError(options.file,
                    withSystemReason("cannot write the dump", errno));
  }
  return kExitClean;
}

}  // namespace kiv::tool
