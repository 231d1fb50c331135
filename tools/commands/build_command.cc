// SPDX-License-Identifier: MIT
// kivlang build: sources (PO, JSON) into one language file.
#include <iostream>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>

#include "base/tool_error.h"
#include "base/utf_text.h"
#include "commands/build_summary.h"
#include "commands/commands.h"
#include "commands/lang_merge.h"
#include "formats/json_reader.h"
#include "formats/native_names.h"
#include "formats/po_reader.h"
#include "formats/source_formats.h"
#include "output/output_target.h"
#include "output/scratch_dir.h"
#include "platform/text.h"

namespace kiv::tool {
namespace {

struct LoadedSource {
  std::string name;
  LangFileContent content;
  bool isPo = false;
  // The source's language tag, lower-cased; empty when it names none.
  std::string language;
  std::set<WString> fuzzyIds;
  std::set<WString> pluralIds;
  std::vector<PoProblem> warnings;
  // A plural rule the file goes without (PoCatalog::droppedRule).
  std::optional<PoProblem> droppedRule;
};

void takePo(LoadedSource& source, PoCatalog catalog) {
  source.isPo = true;
  source.content = std::move(catalog.content);
  source.language = catalog.language;
  source.fuzzyIds = std::move(catalog.fuzzyIds);
  source.pluralIds = std::move(catalog.pluralIds);
  source.warnings = std::move(catalog.warnings);
  source.droppedRule = std::move(catalog.droppedRule);
}

// A source read as content alone (JSON, or any reader without a catalog):
// its language is its tag's.
void takeContent(LoadedSource& source, LangFileContent content) {
  source.content = std::move(content);
  if (source.content.hasLang && !source.content.lang.tagText.isAbsent()) {
    try {
      source.language = asciiLowered(bufferToUtf8(source.content.lang.tagText));
    } catch (const std::invalid_argument&) {
      // A tag that is not valid UTF-16 is kept as it is and compared by no one.
    }
  }
}

// Standard input as a source: JSON, XLIFF or TS, or PO, as its first
// bytes say (kindOfStandardInput).
LoadedSource loadStandardInput() {
  LoadedSource source;
  source.name = kStdinName;
  const std::vector<std::uint8_t> bytes = readStandardInput();
  const StandardInputKind kind = kindOfStandardInput(bytes);
  if (kind == StandardInputKind::kJson) {
    takeContent(
        source,
        parseJsonContent(std::string(bytes.begin(), bytes.end()), kStdinName));
    return source;
  }
  ScratchDir scratch;
  const bool xml = kind == StandardInputKind::kBilingual;
  const std::string copy = scratch.pathOf(xml ? "stdin.xml" : "stdin.po");
  writeNewFile(copy, bytes, kStdinName);
  takePo(source, xml ? readBilingualFile(copy, kStdinName)
                     : readPoFile(copy, kStdinName));
  return source;
}

LoadedSource readSource(const std::string& path) {
  if (path == "-") return loadStandardInput();
  LoadedSource source;
  source.name = path;
  const SourceFormat* format = sourceFormatOf(path);
  if (format == nullptr || !format->isBuildSource) {
    throw ToolError(path, "unknown kind of source (expected " +
                              expectedEndings(true) + ")");
  }
  if (format->readCatalog != nullptr) {
    // A catalog also tells fuzzy and plural ids and the reader's warnings.
    takePo(source, format->readCatalog(path, path));
  } else {
    takeContent(source, format->readContent(path));
  }
  return source;
}

// readSource with every failure of a reader as the source's one-line error.
LoadedSource loadSource(const std::string& path) {
  const std::string subject = path == "-" ? kStdinName : path;
  try {
    return readSource(path);
  } catch (const ToolError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw ToolError(subject, "out of memory reading the source");
  } catch (const std::exception& e) {
    throw ToolError(subject,
                    std::string("cannot read the source: ") + e.what());
  }
}

WBuffer optionText(const std::string& value, const char* option) {
  try {
    return utf8ToBuffer(value);
  } catch (const std::invalid_argument& e) {
    throw ToolError(option, e.what());
  }
}

// Strings of two languages in one file would answer a host in both: every
// main source that names a language must name the same one.
void requireOneLanguage(const std::vector<LoadedSource>& sources) {
  const LoadedSource* first = nullptr;
  for (const LoadedSource& s : sources) {
    if (s.language.empty()) continue;
    if (first == nullptr) {
      first = &s;
    } else if (s.language != first->language) {
      throw ToolError("build", "the sources are of different languages: " +
                                   first->name + " is " + first->language +
                                   ", " + s.name + " is " + s.language +
                                   " (build one file per language; --base "
                                   "takes a parent language)");
    }
  }
}

// A PO file names its language but not the language's own names: those
// the table of native names knows for the tag fill what no source gave.
void defaultNativeNames(LangFileContent& content) {
  if (!content.hasLang || content.lang.tagText.isAbsent()) return;
  std::string tag;
  try {
    tag = bufferToUtf8(content.lang.tagText);
  } catch (const std::invalid_argument&) {
    return;
  }
  const NativeNames names = nativeNamesOfTag(tag);
  auto fill = [](WBuffer& field, const std::string& name) {
    if (!name.empty() && (field.isAbsent() || field.length() == 0)) {
      field = utf8ToBuffer(name);
    }
  };
  fill(content.lang.nativeLangName, names.language);
  fill(content.lang.nativeSubLangName, names.country);
}

}  // namespace

int runBuild(const BuildOptions& options) {
  std::vector<LoadedSource> mainSources;
  std::vector<LangFileContent> mains, bases;
  BuildCounts counts;
  for (const std::string& path : options.sources) {
    mainSources.push_back(loadSource(path));
  }
  requireOneLanguage(mainSources);
  for (const LoadedSource& s : mainSources) mains.push_back(s.content);
  for (const std::string& path : options.baseSources) {
    LoadedSource base = loadSource(path);
    counts.pluralIds.insert(base.pluralIds.begin(), base.pluralIds.end());
    bases.push_back(std::move(base.content));
  }
  LangFileContent content = mergeSources(mains, bases);

  const bool hadTag = content.hasLang && !content.lang.tagText.isAbsent();
  std::string poLanguage;
  bool anyPo = false;
  for (const LoadedSource& s : mainSources) {
    if (!s.isPo) continue;
    anyPo = true;
    if (poLanguage.empty()) poLanguage = s.language;
  }
  if (options.tag) {
    content.hasLang = true;
    content.lang.tagText = optionText(*options.tag, "--tag");
  } else if (!hadTag && !poLanguage.empty()) {
    content.hasLang = true;
    content.lang.tagText = optionText(poLanguage, "Language");
  } else if (!hadTag && anyPo) {
    throw ToolError(mainSources.front().name,
                    "no language tag: the PO header has no \"Language:\" and "
                    "the file name is no locale name (give --tag)");
  }
  if (anyPo) defaultNativeNames(content);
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

  for (const LoadedSource& s : mainSources) {
    // A rule dropped changes what every plural lookup answers: -q, which
    // hides what a build may live with, does not hide that.
    if (s.droppedRule) {
      std::cerr << "kivlang: " << s.droppedRule->where
                << ": warning: " << s.droppedRule->message << '\n';
    }
    if (options.quiet) continue;
    for (const PoProblem& p : s.warnings) {
      std::cerr << "kivlang: " << p.where << ": warning: " << p.message << '\n';
    }
  }
  writeLangFileTo(options.output, content);

  for (const LoadedSource& s : mainSources) {
    counts.fuzzyIds.insert(s.fuzzyIds.begin(), s.fuzzyIds.end());
    counts.pluralIds.insert(s.pluralIds.begin(), s.pluralIds.end());
  }
  const BuildSummary summary = summarize(content, counts);
  if (!options.quiet) {
    std::cerr << "kivlang: wrote "
              << (options.output == "-" ? std::string("standard output")
                                        : options.output)
              << ": " << summaryLine(summary) << '\n';
  }
  if (options.statistics) std::cerr << statisticsLine(summary) << '\n';
  return kExitClean;
}

}  // namespace kiv::tool
