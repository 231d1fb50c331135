// SPDX-License-Identifier: MIT
#include "commands/lang_man_session.h"

#include <cstdio>
#include <stdexcept>

#include "base/file_access.h"
#include "base/tool_error.h"
#include "base/utf_text.h"

namespace kiv::tool {

// Opens a library manager for the lifetime of one object and turns the library's texts into UTF-8.
// The constructor checks the directory and converts the arguments before it creates the manager,
// so a throw on the way leaves no handle to release. The destructor gives the handle back.
LangManSession::LangManSession(const std::string& directory,
                               const std::string& prefix,
                               const std::string* appId) {
  requireDirectory(directory);
  WString dir, pre, app;
  try {
    dir = utf8ToWide(directory);
    pre = utf8ToWide(prefix);
    if (appId) app = utf8ToWide(*appId);
  } catch (const std::invalid_argument& e) {
    throw ToolError(directory, e.what());
  }
  handle_ =
      kivLangMan_create(toLib(dir), toLib(pre), appId ? toLib(app) : nullptr);
  if (handle_ == nullptr) {
    throw ToolError(directory, "the library could not make a manager");
  }
}

LangManSession::~LangManSession() { kivLangMan_destroy(handle_); }

std::string fromLib(const kivChar* text) {
  if (text == nullptr) return {};
  try {
    return wideToUtf8(WString(reinterpret_cast<const WChar*>(text)));
  } catch (const std::invalid_argument&) {
    // A stored string that is not valid UTF-16 is shown unit by unit
    // rather than refused: the tool reports what the library answers.
    std::string out;
    for (const kivChar* p = text; *p; ++p) {
      char esc[12];
      if (*p < 0x80) {
        out += static_cast<char>(*p);
      } else {
        std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(*p));
        out += esc;
      }
    }
    return out;
  }
}

}  // namespace kiv::tool
