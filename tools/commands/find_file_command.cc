// SPDX-License-Identifier: MIT
// kivlang find-file: the companion file the library chooses.
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>

#include "base/file_access.h"
#include "base/locale_name.h"
#include "base/tool_error.h"
#include "base/utf_text.h"
#include "commands/commands.h"
#include "commands/lang_man_session.h"
#include "resfile/lang_file_writer.h"

namespace kiv::tool {
namespace {

namespace fs = std::filesystem;

// A private directory, removed with the object, that holds a header-only
// language file of exactly the given tag, or nothing: a catalog that makes
// the library's own search run with that tag as current language, or with
// none.
class TemporaryCatalog {
 public:
  // A null tag leaves the directory empty, so a session opened on it has no language to select.
  explicit TemporaryCatalog(const std::string* tag) {
    std::random_device random;
    std::error_code ec;
    // Tries up to 16 random names. create_directory returns false for a directory that already
    // exists, so one made by somebody else is not taken over, and later removed, as ours. dir_
    // stays empty until a directory was really created.
    for (int attempt = 0; attempt < 16 && dir_.empty(); ++attempt) {
      fs::path candidate =
          fs::temp_directory_path(ec) / ("kivlang-" + std::to_string(random()));
      if (!ec && fs::create_directory(candidate, ec) && !ec) dir_ = candidate;
    }
    if (dir_.empty()) {
      throw ToolError(fs::temp_directory_path(ec).u8string(),
                      "cannot make a temporary directory");
    }
    if (tag == nullptr) return;
    LangFileContent content;
    content.hasLang = true;
    content.lang.tagText = utf8ToBuffer(*tag);
    WString path = argumentToWide((dir_ / "lang.kivLang").u8string());
    try {
      writeLangFile(path.c_str(), content);
    } catch (const std::exception&) {
      throw ToolError(dir_.u8string(),
                      "cannot write a temporary language file");
    }
  }
  // The error_code form keeps a failed removal from throwing out of the destructor; such a failure
  // is ignored.
  ~TemporaryCatalog() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A copy would remove the same directory a second time, while the other object still uses it.
  TemporaryCatalog(const TemporaryCatalog&) = delete;
  TemporaryCatalog& operator=(const TemporaryCatalog&) = delete;

  std::string directory() const { return dir_.u8string(); }

 private:
  fs::path dir_;
};

}  // namespace

// Both branches leave a session whose current language, if any could be set, steers the one search
// at the end; they differ only in where that language comes from.
int runFindFile(const FindFileOptions& given) {
  // Tags as a person types them ("de_CH.UTF-8", "DE-CH") in the form the
  // library's tags take, as for get.
  FindFileOptions options = given;
  if (options.lang) options.lang = localeNameToTag(*options.lang);
  if (options.fallback) options.fallback = localeNameToTag(*options.fallback);
  requireDirectory(options.directory);
  // Declared before the session so that it is destroyed after it: the directory exists for as long
  // as the session does.
  std::unique_ptr<TemporaryCatalog> temporary;
  std::unique_ptr<LangManSession> session;
  if (options.catalogDirectory) {
    session = std::make_unique<LangManSession>(
        *options.catalogDirectory, options.catalogPrefix,
        options.catalogAppId ? &*options.catalogAppId : nullptr);
    if (options.lang) {
      WString tag = argumentToWide(*options.lang);
      int32_t index =
          kivLangMan_findLangWithMatchingID(session->handle(), toLib(tag));
      // A negative index, no match in the catalog, is no error: nothing is selected here and the
      // search still runs, with the fallback if one was given. Only a language that matched but
      // cannot be made current ends the command.
      if (index >= 0 &&
          kivLangMan_setCurrentLang(session->handle(), index) != 1) {
        throw ToolError(
            *options.catalogDirectory,
            "the library could not load language " +
                fromLib(kivLangMan_getLangID(session->handle(), index)));
      }
    }
  } else {
    // The result is dropped: the call is here for the error it may raise, before any directory is
    // made.
    if (options.lang) argumentToWide(*options.lang);
    temporary = std::make_unique<TemporaryCatalog>(options.lang ? &*options.lang
                                                                : nullptr);
    session =
        std::make_unique<LangManSession>(temporary->directory(), "", nullptr);
    // Index 0 is the single language file written for the tag. Without --lang nothing is selected.
    if (options.lang && kivLangMan_setCurrentLang(session->handle(), 0) != 1) {
      throw ToolError(*options.lang, "the library could not select this tag");
    }
  }
  WString dir = argumentToWide(options.directory);
  WString prefix = argumentToWide(options.prefix);
  WString suffix = argumentToWide(options.suffix);
  WString fallback;
  if (options.fallback) fallback = argumentToWide(*options.fallback);
  // A null fallback says that none was given, which an empty string would not.
  const kivChar* found = kivLangMan_findLocalFile(
      session->handle(), toLib(dir), toLib(prefix), toLib(suffix),
      options.fallback ? toLib(fallback) : nullptr);
  // Finding nothing is reported with the exit code for findings. For prefix "app_" and suffix
  // ".txt" the message reads "no file app_TAG.txt for any language tried".
  if (found == nullptr) {
    throw ToolError(options.directory,
                    "no file " + options.prefix + "TAG" + options.suffix +
                        " for any language tried",
                    kExitFindings);
  }
  std::cout << fromLib(found) << '\n';
  return kExitClean;
}

}  // namespace kiv::tool
