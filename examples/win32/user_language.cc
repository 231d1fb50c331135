// SPDX-License-Identifier: MIT
#include "user_language.h"

#include <windows.h>

#include <string>
#include <vector>

namespace kivnotes {
namespace {

// A tag as the catalog's files write it: lower case ("de-CH" -> "de-ch").
std::wstring lowerTag(std::wstring tag) {
  for (wchar_t& c : tag) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (c == L'_') c = L'-';
  }
  return tag;
}

// The user's preferred UI languages, most preferred first. The call exists
// from Windows Vista on: it is looked up at run time so that the program
// still starts on older Windows, which answer an empty list.
std::vector<std::wstring> preferredUiLanguages() {
  using Function = BOOL(WINAPI*)(DWORD, PULONG, PZZWSTR, PULONG);
  std::vector<std::wstring> out;
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return out;
  const auto call = reinterpret_cast<Function>(reinterpret_cast<void*>(
      GetProcAddress(kernel, "GetUserPreferredUILanguages")));
  if (call == nullptr) return out;
  constexpr DWORD kLanguageName = 0x8;  // MUI_LANGUAGE_NAME
  ULONG count = 0;
  ULONG size = 0;
  if (!call(kLanguageName, &count, nullptr, &size) || size == 0) return out;
  std::vector<wchar_t> buffer(size + 1, L'\0');
  if (!call(kLanguageName, &count, buffer.data(), &size)) return out;
  // Zero-terminated names, ended by an empty one.
  for (const wchar_t* name = buffer.data(); *name != 0;
       name += std::wstring(name).size() + 1) {
    out.emplace_back(name);
  }
  return out;
}

// The user's locale as a tag ("de-CH"), empty when Windows names none.
std::wstring userLocaleTag() {
  wchar_t language[16] = {};
  wchar_t country[16] = {};
  const LCID lcid = GetUserDefaultLCID();
  if (GetLocaleInfoW(lcid, LOCALE_SISO639LANGNAME, language, 16) == 0) {
    return std::wstring();
  }
  std::wstring tag = language;
  if (GetLocaleInfoW(lcid, LOCALE_SISO3166CTRYNAME, country, 16) != 0) {
    tag += L"-";
    tag += country;
  }
  return tag;
}

}  // namespace

int32_t findLanguage(kivLangManHandle man, const wchar_t* tag) {
  const std::wstring wanted = lowerTag(tag);
  const int32_t count = kivLangMan_getLangCount(man);
  for (int32_t i = 0; i < count; ++i) {
    if (lowerTag(kivLangMan_getLangID(man, i)) == wanted) return i;
  }
  return kivLangMan_findLangWithMatchingID(man, wanted.c_str());
}

int32_t userLanguage(kivLangManHandle man) {
  if (kivLangMan_getLangCount(man) <= 0) return -1;
  std::vector<std::wstring> wanted = preferredUiLanguages();
  wanted.push_back(userLocaleTag());
  wanted.push_back(L"en-us");
  for (const std::wstring& tag : wanted) {
    if (tag.empty()) continue;
    const int32_t index = findLanguage(man, tag.c_str());
    if (index >= 0) return index;
  }
  return 0;
}

}  // namespace kivnotes
