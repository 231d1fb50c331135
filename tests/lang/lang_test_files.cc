// SPDX-License-Identifier: MIT
#include "lang_test_files.h"

#include <cstdio>

#include "platform/platform.h"
#include "resfile/lang_file_writer.h"

namespace kiv::test {

namespace fs = std::filesystem;

LangFileContent langContent(const WChar* tag, const WChar* nativeName,
                            const WChar* nativeSubName, const WChar* appId,
                            const WChar* comment) {
  LangFileContent content;
  content.hasLang = true;
  content.lang.tagText.assign(tag);
  content.lang.nativeLangName.assign(nativeName);
  content.lang.nativeSubLangName.assign(nativeSubName);
  // The flag follows the pointer, not the text: an empty id still sets it, and only null clears
  // it. The same holds for the comment below.
  content.hasAppId = appId != nullptr;
  content.appId.appId.assign(appId);
  content.hasComment = comment != nullptr;
  content.comment.assign(comment);
  content.tables.emplace_back();
  return content;
}

void addString(LangFileContent& content, const WChar* id, const WChar* local,
               const WChar* fallback) {
  // back() on an empty vector is undefined, so content that did not come from langContent gets its
  // first part here.
  if (content.tables.empty()) content.tables.emplace_back();
  kiv::StringRecord record;
  record.id.assign(id);
  record.localString.assign(local);
  record.defaultString.assign(fallback);
  content.tables.back().records.push_back(std::move(record));
}

WString TestDir::wide() const { return widePath(path()); }

WString TestDir::joined(const WChar* name) const {
  WString result = wide();
  result += sys::kPathSeparator;
  result += name;
  return result;
}

void TestDir::writeLang(const std::string& name,
                        const LangFileContent& content) const {
  // The temporary u16string lives until the end of this statement, so the pointer holds for the
  // whole call.
  writeLangFile((path() / name).u16string().c_str(), content);
}

void TestDir::writeBytes(const std::string& name,
                         const std::string& bytes) const {
  dir_.writeFile(name, bytes);
}

void TestDir::makeDir(const std::string& name) const {
  dir_.makeDirectory(name);
}

void TestDir::remove(const std::string& name) const {
  fs::remove(path() / name);
}

// previous_ is read before the change; if the change throws, the destructor does not run and the
// old directory still stands.
CurrentDir::CurrentDir(const fs::path& dir) : previous_(fs::current_path()) {
  fs::current_path(dir);
}

CurrentDir::~CurrentDir() {
  // An exception leaving a destructor ends the program, so a failed return to the old directory is
  // swallowed.
  std::error_code ignored;
  fs::current_path(previous_, ignored);
}

std::string show(const WChar* text) {
  if (text == nullptr) return "(null)";
  std::string out = "\"";
  for (; *text != 0; ++text) {
    if (*text >= 0x20 && *text < 0x7F) {
      out += static_cast<char>(*text);
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04X",
                    static_cast<unsigned>(*text));
      out += buffer;
    }
  }
  return out + "\"";
}

}  // namespace kiv::test
