// SPDX-License-Identifier: MIT
#include "ui_text.h"

#include <cwchar>

namespace kivnotes {
namespace {

// The first subtag of `tag`, lower-cased ("de" of "de-CH").
std::wstring primarySubtag(const wchar_t* tag) {
  std::wstring out;
  for (; *tag != 0 && *tag != L'-' && *tag != L'_'; ++tag) {
    wchar_t c = *tag;
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    out += c;
  }
  return out;
}

}  // namespace

const wchar_t* tr(kivLangManHandle man, const wchar_t* id) {
  // The English text of an id with a context ("button" U+0004 "Close") is
  // the part after the context.
  const wchar_t* english = std::wcsrchr(id, L'\x0004');
  return kivLangMan_getLocalString(man, id,
                                   english != nullptr ? english + 1 : id);
}

std::wstring plural(kivLangManHandle man, const wchar_t* id,
                    const wchar_t* englishPlural, unsigned count) {
  kivFormatArg arg = {};
  arg.type = KIV_ARG_INT;
  arg.value.i = count;
  const wchar_t* english = count == 1 ? id : englishPlural;
  for (const wchar_t* pattern :
       {kivLangMan_getPluralString(man, id, count, id, englishPlural),
        english}) {
    // Measured first, then written: the length says how much room it needs.
    const int64_t length = kivLangMan_formatMessage(
        KIV_FORMAT_PRINTF, pattern, &arg, 1, nullptr, 0, nullptr);
    if (length < 0) continue;
    std::wstring out(static_cast<size_t>(length) + 1, L'\0');
    if (kivLangMan_formatMessage(KIV_FORMAT_PRINTF, pattern, &arg, 1, &out[0],
                                 length + 1, nullptr) == length) {
      out.resize(static_cast<size_t>(length));
      return out;
    }
  }
  return english;
}

std::wstring formatWithName(kivLangManHandle man, const wchar_t* id,
                            const char* name, const std::wstring& value) {
  kivFormatArg arg = {};
  arg.name = name;
  arg.type = KIV_ARG_UTF16;
  arg.value.text.units = value.c_str();
  arg.value.text.length = static_cast<int64_t>(value.size());
  const int64_t length = kivLangMan_getFormattedString(
      man, id, id, nullptr, KIV_FORMAT_BRACES, &arg, 1, nullptr, 0, nullptr);
  if (length < 0) return id;
  std::wstring out(static_cast<size_t>(length) + 1, L'\0');
  if (kivLangMan_getFormattedString(man, id, id, nullptr, KIV_FORMAT_BRACES,
                                    &arg, 1, &out[0], length + 1,
                                    nullptr) != length) {
    return id;
  }
  out.resize(static_cast<size_t>(length));
  return out;
}

std::wstring languageLabel(kivLangManHandle man, int32_t index) {
  std::wstring native = kivLangMan_getNativeLangName(man, index);
  const std::wstring nativeSub = kivLangMan_getNativeSubLangName(man, index);
  std::wstring english = kivLangMan_getEnglishLangName(man, index);
  const std::wstring englishSub = kivLangMan_getEnglishSubLangName(man, index);
  if (native.empty()) native = kivLangMan_getLangID(man, index);
  if (!nativeSub.empty()) native += L", " + nativeSub;
  if (!englishSub.empty()) english += L", " + englishSub;
  if (english.empty() || english == native) return native;
  return native + L" (" + english + L")";
}

bool isRightToLeft(const wchar_t* tag) {
  // The languages of the right-to-left scripts (Arabic, Hebrew, Thaana,
  // Syriac, N'Ko) that language tags name with two or three letters.
  static const wchar_t* const kRightToLeft[] = {
      L"ar",  L"arc", L"ckb", L"dv",  L"fa", L"he", L"ks", L"ku",
      L"nqo", L"ps",  L"sd",  L"syr", L"ug", L"ur", L"yi"};
  const std::wstring primary = primarySubtag(tag);
  for (const wchar_t* rtl : kRightToLeft) {
    if (primary == rtl) return true;
  }
  return false;
}

ScriptFont scriptFontFor(const wchar_t* tag) {
  struct Script {
    const wchar_t* language;
    ScriptFont font;
  };
  // Each sample: Latin letters and digits (ids, numbers and product names
  // stay Latin in every language) and letters of the script.
  static const Script kScripts[] = {
      {L"ja", {SHIFTJIS_CHARSET, L"Kv3\x3042\x30CE\x6F22"}},
      {L"ko", {HANGUL_CHARSET, L"Kv3\xD55C"}},
      {L"zh", {GB2312_CHARSET, L"Kv3\x6C49"}},
      {L"ar", {ARABIC_CHARSET, L"Kv3\x0639\x0644"}},
      {L"he", {HEBREW_CHARSET, L"Kv3\x05D0"}},
      {L"th", {THAI_CHARSET, L"Kv3\x0E01"}},
      {L"el", {GREEK_CHARSET, L"Kv3\x03B1"}},
      {L"ru", {RUSSIAN_CHARSET, L"Kv3\x0436"}}};
  const std::wstring primary = primarySubtag(tag);
  for (const Script& s : kScripts) {
    if (primary == s.language) return s.font;
  }
  return {DEFAULT_CHARSET, L"Kv3"};
}

}  // namespace kivnotes
