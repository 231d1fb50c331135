// SPDX-License-Identifier: MIT
// kivlang build: sources (PO, JSON) into one language file.
#include <new>
#include <stdexcept>

#include "commands.h"
#include "json_format.h"
#include "lang_merge.h"
#include "po_reader.h"
#include "resfile/lang_file_writer.h"
#include "signal_cleanup.h"
#include "tool_error.h"
#include "utf_text.h"

namespace kiv::tool {
namespace {

bool endsWith(const std::string& s, const std::string& tail) {
  // The size test must come first: for a shorter string the subtraction would wrap around. The
  // comparison is case-sensitive, so "DE.PO" does not match ".po".
  return s.size() >= tail.size() &&
         s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct LoadedSource {
  LangFileContent content;
  bool isPo = false;
  std::string poLanguage;
};

// The extension alone picks the reader; the content is not examined to find its kind.
LoadedSource readSource(const std::string& path) {
  LoadedSource source;
  if (endsWith(path, ".po") || endsWith(path, ".pot")) {
    PoCatalog catalog = readPoFile(path);
    source.content = std::move(catalog.content);
    source.isPo = true;
    source.poLanguage = std::move(catalog.language);
  } else if (endsWith(path, ".json")) {
    source.content = readJsonFile(path);
  } else {
    throw ToolError(path, "unknown kind of source (expected .po or .json)");
  }
  return source;
}

// readSource with every failure of a reader as the source's one-line error.
LoadedSource loadSource(const std::string& path) {
  // The order of the handlers counts: ToolError and bad_alloc both derive from std::exception, so
  // the general one must be last, or it would rewrap errors that already name their subject.
  try {
    return readSource(path);
  } catch (const ToolError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw ToolError(path, "out of memory reading the source");
  } catch (const std::exception& e) {
    throw ToolError(path, std::string("cannot read the source: ") + e.what());
  }
}

// Names the option, not the malformed value, as the subject of the error.
WBuffer optionText(const std::string& value, const char* option) {
  try {
    return utf8ToBuffer(value);
  } catch (const std::invalid_argument& e) {
    throw ToolError(option, e.what());
  }
}

}  // namespace

// Loads all sources, merges them, lets the options override the merged fields and only then
// writes, so a bad source or option fails before the output is touched.
int runBuild(const BuildOptions& options) {
  std::vector<LangFileContent> mains, bases;
  bool anyPo = false;
  std::string poLanguage;
  for (const std::string& path : options.sources) {
    LoadedSource s = loadSource(path);
    if (s.isPo) {
      anyPo = true;
      // The first PO source with a language decides: if the first has none and the next two say
      // "de" and "fr", the result is "de".
      if (poLanguage.empty()) poLanguage = s.poLanguage;
    }
    mains.push_back(std::move(s.content));
  }
  for (const std::string& path : options.baseSources) {
    // Just the content of a base source is kept: its PO language neither supplies the tag nor
    // makes one required.
    bases.push_back(loadSource(path).content);
  }
  LangFileContent content = mergeSources(mains, bases);

  // Precedence for the tag: --tag, then the tag in the merged content, then the PO language. With
  // none of these, a build with a PO main source fails, while one from JSON alone goes on without
  // a tag.
  const bool hadTag = content.hasLang && !content.lang.tagText.isAbsent();
  if (options.tag) {
    // The flag is set along with the field because the merged content may have had no language
    // record.
    content.hasLang = true;
    content.lang.tagText = optionText(*options.tag, "--tag");
  } else if (!hadTag && !poLanguage.empty()) {
    content.hasLang = true;
    content.lang.tagText = optionText(poLanguage, "Language");
  } else if (!hadTag && anyPo) {
    throw ToolError(options.sources.front(),
                    "no language tag: the PO header has no \"Language:\" "
                    "(give --tag)");
  }
  if (options.nativeName) {
    content.hasLang = true;
    content.lang.nativeLangName = optionText(*options.nativeName, "--native");
  }
  if (options.nativeSubName) {
    content.hasLang = true;
    content.lang.nativeSubLangName =
        optionText(*options.nativeSubName, "--native-sub");
  }
  if (options.appId) {
    content.hasAppId = true;
    content.appId.appId = optionText(*options.appId, "--app");
  }
  if (options.comment) {
    content.hasComment = true;
    content.comment = optionText(*options.comment, "--comment");
  }

  // Converted outside the try block, so that a malformed path is reported against "-o" and not as
  // a failed write.
  WString out = optionText(options.output, "-o").text();
  try {
    // SIGINT or SIGTERM during the write removes the temporary file.
    SignalCleanup cleanup;
    writeLangFile(out.c_str(), content, &SignalCleanup::notice, nullptr);
  } catch (const std::exception&) {
    throw ToolError(options.output, "cannot write the language file");
  }
  return kExitClean;
}

}  // namespace kiv::tool
