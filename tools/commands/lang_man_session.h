// SPDX-License-Identifier: MIT
// LangManSession: one language manager opened through the library's
// exports, so that the tool sees a language directory exactly as a host
// does.
#pragma once

#include <string>

#include "kiv_lang.h"
#include "platform/text.h"

namespace kiv::tool {

class LangManSession {
 public:
  // kivLangMan_create over `directory` with `prefix`, and with `appId`
  // unless it is null. Raises ToolError when `directory` is not an existing
  // directory ("" is the current one) or no manager can be made.
  LangManSession(const std::string& directory, const std::string& prefix,
                 const std::string* appId);
  ~LangManSession();
  LangManSession(const LangManSession&) = delete;
  LangManSession& operator=(const LangManSession&) = delete;

  kivLangManHandle handle() const { return handle_; }

 private:
  kivLangManHandle handle_;
};

// A library result (never-null getter or lookup) as UTF-8; "" for null.
std::string fromLib(const kivChar* text);

// The tool's UTF-16 text as the library's argument type: the same units,
// seen as kivChar (wchar_t on Windows, char16_t elsewhere). Valid as long
// as `text` is unchanged.
inline const kivChar* toLib(const WString& text) {
  static_assert(sizeof(kivChar) == sizeof(WChar), "kivChar is a UTF-16 unit");
  return reinterpret_cast<const kivChar*>(text.c_str());
}

}  // namespace kiv::tool
