// SPDX-License-Identifier: MIT
// The kivlang commands: their options, filled by the command line, and the
// function that runs each. Every run function returns the exit code
// (ToolError's codes) or raises ToolError.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kiv::tool {

struct BuildOptions {
  std::vector<std::string> sources;
  std::vector<std::string> baseSources;
  std::string output;
  std::optional<std::string> tag;
  std::optional<std::string> appId;
  std::optional<std::string> comment;
  std::optional<std::string> nativeName;
  std::optional<std::string> nativeSubName;
  // No summary line and no warnings on stderr.
  bool quiet = false;
  // msgfmt's statistics line on stderr.
  bool statistics = false;
};
int runBuild(const BuildOptions& options);

struct DumpOptions {
  std::string file;
  // json, po, xliff (1.2), xliff2 or ts.
  std::string format = "json";
  // For the bilingual formats: the source whose texts are the source side.
  std::optional<std::string> against;
};
int runDump(const DumpOptions& options);

struct CatalogOptions {
  std::string directory;
  std::string prefix;
  std::optional<std::string> appId;
};

struct ListOptions {
  CatalogOptions catalog;
  bool json = false;
};
int runList(const ListOptions& options);

struct GetOptions {
  CatalogOptions catalog;
  std::string tag;
  std::vector<std::string> ids;
  // With a count, each id's plural form for it (getPluralString).
  std::optional<std::uint64_t> count;
};
int runGet(const GetOptions& options);

struct FindFileOptions {
  std::string directory;
  std::string prefix;
  std::string suffix;
  std::optional<std::string> lang;
  std::optional<std::string> fallback;
  // With a catalog, --lang selects the catalog's best match for it, as a
  // host would; without, a language of exactly that tag is current.
  std::optional<std::string> catalogDirectory;
  std::string catalogPrefix;
  std::optional<std::string> catalogAppId;
};
int runFindFile(const FindFileOptions& options);

struct CheckOptions {
  std::vector<std::string> files;
  std::optional<std::string> against;
  // Warnings are not printed.
  bool quiet = false;
  // Warnings make the exit code 1, as errors do.
  bool strict = false;
};
int runCheck(const CheckOptions& options);

struct PseudoOptions {
  std::string source;
  std::string output;
  // Default: "en-xa", or "ar-xb" with rtl.
  std::optional<std::string> tag;
  bool rtl = false;
  std::optional<std::string> appId;
  std::optional<std::string> comment;
  std::optional<std::string> nativeName;
  // Show each message's id before its pseudo text (withIdShown).
  bool ids = false;
};
int runPseudo(const PseudoOptions& options);

struct StatusOptions {
  CatalogOptions catalog;
  std::string against;
  std::string format = "text";
  // List the messages behind each count (the HTML page always does).
  bool messages = false;
};
int runStatus(const StatusOptions& options);

}  // namespace kiv::tool
