// SPDX-License-Identifier: MIT
// The GNU gettext contender: a message catalog (.mo) made by msgfmt from the
// same ids and texts as a language file, and the German locale that makes
// dgettext consult it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kiv::bench {

struct PoMessage {
  std::string id;    // UTF-8
  std::string text;  // UTF-8
};

// Writes `messages` as a PO file (UTF-8, German) at `po`. Answers an empty
// text on success, else what went wrong.
std::string writePoFile(const std::filesystem::path& po,
                        const std::vector<PoMessage>& messages);

// Writes `messages` as a PO file, compiles it with msgfmt into
// root/de/LC_MESSAGES/<domain>.mo and binds `domain` to root. Answers an
// empty text on success, else what went wrong.
std::string buildMoCatalog(const std::filesystem::path& root,
                           const std::string& domain,
                           const std::vector<PoMessage>& messages);

// Makes de_DE.UTF-8 the locale of every category but LC_NUMERIC and removes
// LANGUAGE from the environment, so that dgettext reads the "de" catalogs.
// Answers an empty text on success, else what went wrong (the locale must have
// been generated beforehand, as bench/compare/run.sh does).
std::string selectGermanLocale();

// Runs a shell command line; true when it exits 0.
bool runCommand(const std::string& commandLine);

// `text` quoted for a POSIX shell.
std::string shellQuote(const std::string& text);

}  // namespace kiv::bench
