// SPDX-License-Identifier: MIT
// kiv_lang.hpp: the C++17 face of kiv_lang, header-only, over the exports
// of kiv_lang.h (which it includes). Link kiv_lang::cxx: the library, as C
// links it (kiv_lang::kiv_lang), with the C++17 this header needs.
//
//   kiv::LangMan man("lang", "myapp_", "myapp");   // throws kiv::Error
//   man.selectBestLanguage();                       // the user's choices
//   for (const kiv::Language& lang : man.languages())
//     std::cout << kiv::toUtf8(lang.nativeName) << '\n';
//   std::string title = man.tr("Welcome");          // UTF-8 in, UTF-8 out
//   kiv::TextView save = man.tr(KIV_TEXT("Save"));  // the platform's text
//   std::string close = man.ptr("menu", "Close");   // msgctxt "menu"
//   std::string n = man.plural("%d file", "%d files", count);  // ngettext
//
// Text: kiv::Char is the library's unit (wchar_t on Windows, char16_t
// elsewhere), kiv::Text and kiv::TextView the string and view of it (on
// POSIX std::u16string and std::u16string_view), KIV_TEXT("...") the
// literal of it. Every lookup has a UTF-8 form taking std::string_view and
// answering std::string, through the library's UTF-8 calls: a language
// file's text never makes it throw (an unpaired surrogate in a file comes
// out as U+FFFD). kiv::toUtf8 and kiv::fromUtf8 convert, and throw
// kiv::EncodingError on ill-formed input (an unpaired surrogate; an
// overlong form, a surrogate, a value above U+10FFFF, a stray or missing
// continuation byte). Ids and fallbacks with an embedded NUL, which the C
// functions would cut short, are refused with std::invalid_argument.
//
// Fallback languages: selecting by the user's preferences (selectPreferences,
// selectBestLanguage) makes the first preference the catalog serves current
// and every further one a fallback, as gettext reads LANGUAGE: a message the
// current language lacks comes from the next language that has it.
//
// xgettext keywords of the calls below (docs/using.md):
//   --keyword=tr --keyword=ptr:1c,2 --keyword=plural:1,2,3t
//
// Lifetimes: a kiv::TextView answered by a manager points into the
// manager, or is the caller's own id or fallback:
//   - catalog views (kiv::Language) stay valid until the manager is
//     destroyed (after a move: the manager moved to, which holds the
//     handle now);
//   - views from tr, ptr and plural stay valid until the next select (or
//     selectBestLanguage) on the manager holding the handle, or its
//     destruction; a view of the caller's id or fallback lives as long as
//     the caller's string.
// The type system keeps what it can: these calls cannot be made on a
// temporary manager, and an id or fallback is a kiv::Id, which takes a
// pointer or a named string but not a temporary string. The UTF-8 forms
// answer std::string, which owns its text.
//
// Threads: as in C (kiv_lang.h). Separate managers share nothing. The calls
// that change a manager need it to themselves, ordered against every other
// call on it: select, selectPreferences, selectBestLanguage, setFallbacks,
// a move and the destructor (and kivLangMan_findLocalFile on its handle).
// Every other call only reads it: while none of those runs, any number of
// threads may make them on one manager at once (tr, ptr, plural, the
// catalog, the format calls), and their results stay valid as said above.
#ifndef KIV_LANG_HPP
#define KIV_LANG_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "kiv_lang.h"

#if defined(_WIN32)
// The Win32 call that gives the user's preferred UI languages, declared as
// <windows.h> declares it so that this header needs no system header.
extern "C" __declspec(dllimport) int __stdcall GetUserPreferredUILanguages(
    unsigned long dwFlags, unsigned long* pulNumLanguages,
    wchar_t* pwszLanguagesBuffer, unsigned long* pcchLanguagesBuffer);
#endif

namespace kiv {
// The C++ API has a versioned name of its own (kiv::v1::LangMan) so that it
// never meets the library's internal classes of the same namespace.
inline namespace v1 {

using Char = kivChar;
using Text = std::basic_string<Char>;
using TextView = std::basic_string_view<Char>;

// Every failure of this header: a manager that cannot be made, text that
// does not convert.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Ill-formed UTF-8 or UTF-16; what() names the offset of the first bad
// byte or unit.
class EncodingError : public Error {
 public:
  using Error::Error;
};

namespace detail {

inline bool isSurrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDFFF; }

inline void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

[[noreturn]] inline void failEncoding(const char* what, std::size_t at) {
  throw EncodingError(std::string(what) + " at offset " + std::to_string(at));
}

inline bool asciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9');
}

inline char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace detail

// UTF-16 (the library's text) to UTF-8. Throws EncodingError on an
// unpaired surrogate.
inline std::string toUtf8(TextView text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint32_t u = static_cast<std::uint16_t>(text[i]);
    if (!detail::isSurrogate(u)) {
      detail::appendUtf8(out, u);
      continue;
    }
    const bool high = u <= 0xDBFF;
    const std::uint32_t next =
        i + 1 < text.size() ? static_cast<std::uint16_t>(text[i + 1]) : 0;
    if (!high || next < 0xDC00 || next > 0xDFFF) {
      detail::failEncoding("kiv::toUtf8: unpaired surrogate", i);
    }
    detail::appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
    ++i;
  }
  return out;
}

// UTF-8 to UTF-16. Throws EncodingError on anything but well-formed UTF-8
// (RFC 3629): overlong forms, encoded surrogates, values above U+10FFFF,
// stray continuation bytes and sequences cut short are all refused.
inline Text fromUtf8(std::string_view text) {
  Text out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const auto b0 = static_cast<unsigned char>(text[i++]);
    if (b0 < 0x80) {
      out += static_cast<Char>(b0);
      continue;
    }
    std::size_t more;
    std::uint32_t cp;
    std::uint32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      more = 1, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      more = 2, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      more = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
      detail::failEncoding("kiv::fromUtf8: ill-formed UTF-8", start);
    }
    for (; more > 0; --more, ++i) {
      if (i >= text.size() ||
          (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
        detail::failEncoding("kiv::fromUtf8: ill-formed UTF-8", start);
      }
      cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || detail::isSurrogate(cp)) {
      detail::failEncoding("kiv::fromUtf8: ill-formed UTF-8", start);
    }
    if (cp < 0x10000) {
      out += static_cast<Char>(cp);
    } else {
      out += static_cast<Char>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<Char>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return out;
}

// A string id or fallback passed to the library: a zero-terminated pointer
// (a KIV_TEXT literal) or a named kiv::Text, whose storage the caller keeps
// for as long as a view answered with it is used. A temporary Text is
// refused at compile time, since an answer may be a view of it; a null
// pointer or a Text with an embedded NUL throws std::invalid_argument.
class Id {
 public:
  Id(const Char* text) : text_(text) {  // NOLINT: implicit by design
    if (text == nullptr) throw std::invalid_argument("kiv::Id: null text");
  }
  Id(const Text& text) : text_(text.c_str()) {  // NOLINT: implicit by design
    if (text.find(Char(0)) != Text::npos) {
      throw std::invalid_argument("kiv::Id: text with an embedded NUL");
    }
  }
  Id(Text&&) = delete;
  Id(std::nullptr_t) = delete;

  const Char* c_str() const { return text_; }

 private:
  const Char* text_;
};

// One catalog entry. The views point into the manager and stay valid
// until it (or the manager it is moved to) is destroyed.
struct Language {
  std::int32_t index;
  TextView tag;             // as the file stores it
  TextView englishName;     // from the library's ISO 639 table
  TextView englishSubName;  // from its ISO 3166 table; empty for "de"
  TextView nativeName;      // from the file
  TextView nativeSubName;   // from the file
  TextView comment;         // from the file
};

// A locale modifier that names a script ("sr@latin"), with the script's
// subtag ("latn").
struct ScriptModifier {
  std::string_view modifier;  // lower case
  std::string_view script;    // lower case
};

// The modifiers normaliseLanguageTag reads as scripts: those gettext's
// locale names use.
inline constexpr ScriptModifier kScriptModifiers[] = {{"latin", "latn"},
                                                      {"cyrillic", "cyrl"},
                                                      {"devanagari", "deva"},
                                                      {"arabic", "arab"}};

// Normalises one of the user's language preferences to the form the
// library's tags take: lower case, "-" between subtags, the encoding
// dropped, a script modifier (kScriptModifiers: @latin, @cyrillic,
// @devanagari, @arabic, in any case) as the script's subtag after the
// language, any other modifier kept as a last subtag.
//   "de_CH.UTF-8" -> "de-ch"   "DE-CH" -> "de-ch"   "sr_RS@latin" ->
//   "sr-latn-rs"   "ks_IN@devanagari" -> "ks-deva-in"   "ca_ES@valencia"
//   -> "ca-es-valencia"
// Answers the empty string for what names no language: "", "C", "POSIX"
// (with or without an encoding) and anything holding characters other
// than ASCII letters, digits, "-" and "_" (before the encoding) or an empty
// subtag.
inline std::string normaliseLanguageTag(std::string_view pref) {
  std::string_view modifier;
  const auto at = pref.find('@');
  if (at != std::string_view::npos) {
    modifier = pref.substr(at + 1);
    pref = pref.substr(0, at);
  }
  if (const auto dot = pref.find('.'); dot != std::string_view::npos) {
    pref = pref.substr(0, dot);
  }
  if (pref.empty() || pref == "C" || pref == "POSIX") return {};
  std::vector<std::string> subtags(1);
  for (const char c : pref) {
    if (c == '_' || c == '-') {
      subtags.emplace_back();
    } else if (detail::asciiAlnum(c)) {
      subtags.back() += detail::asciiLower(c);
    } else {
      return {};
    }
  }
  std::string mod;
  for (const char c : modifier) {
    if (!detail::asciiAlnum(c)) return {};
    mod += detail::asciiLower(c);
  }
  if (at != std::string_view::npos && mod.empty()) return {};
  std::string_view script;
  for (const ScriptModifier& s : kScriptModifiers) {
    if (mod == s.modifier) script = s.script;
  }
  if (!script.empty()) {
    subtags.insert(subtags.begin() + 1, std::string(script));
  } else if (!mod.empty()) {
    subtags.push_back(mod);
  }
  std::string out;
  for (const std::string& s : subtags) {
    if (s.empty()) return {};
    if (!out.empty()) out += '-';
    out += s;
  }
  return out;
}

// Reads an environment variable; null when it is not set.
using EnvLookup = std::function<const char*(const char*)>;

// The user's language preferences as the environment states them, in
// order: the colon-separated LANGUAGE list, then LC_ALL, LC_MESSAGES and
// LANG; empty items left out, each as written (normaliseLanguageTag makes
// tags of them).
inline std::vector<std::string> languagePreferencesFromEnvironment(
    const EnvLookup& lookup) {
  std::vector<std::string> prefs;
  if (const char* list = lookup("LANGUAGE")) {
    std::string_view rest(list);
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      const std::string_view item = rest.substr(0, colon);
      if (!item.empty()) prefs.emplace_back(item);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = lookup(name); value != nullptr && *value != 0) {
      prefs.emplace_back(value);
    }
  }
  return prefs;
}

// The user's language preferences: on Windows the user's preferred UI
// languages (GetUserPreferredUILanguages), elsewhere those of the
// environment (languagePreferencesFromEnvironment over std::getenv).
inline std::vector<std::string> userLanguagePreferences() {
#if defined(_WIN32)
  constexpr unsigned long kLanguageName = 0x8;  // MUI_LANGUAGE_NAME
  unsigned long count = 0;
  unsigned long size = 0;
  std::vector<std::string> prefs;
  if (!GetUserPreferredUILanguages(kLanguageName, &count, nullptr, &size) ||
      size == 0) {
    return prefs;
  }
  std::wstring buffer(size, L'\0');
  if (!GetUserPreferredUILanguages(kLanguageName, &count, buffer.data(),
                                   &size)) {
    return prefs;
  }
  // A list of zero-terminated names, ended by an empty one.
  std::size_t start = 0;
  while (start < buffer.size() && buffer[start] != L'\0') {
    const std::size_t end = buffer.find(L'\0', start);
    const std::wstring_view name(
        buffer.data() + start,
        (end == std::wstring::npos ? buffer.size() : end) - start);
    try {
      prefs.push_back(toUtf8(TextView(name.data(), name.size())));
    } catch (const EncodingError&) {
      // Not a name a language file could carry: left out.
    }
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return prefs;
#else
  return languagePreferencesFromEnvironment(
      [](const char* name) -> const char* { return std::getenv(name); });
#endif
}

// ---- Messages ------------------------------------------------------------
// kiv::format("%2$s: %1$d files", n, dir) formats a printf pattern,
// kiv::formatNamed("{who} sent {0}", file, kiv::arg("who", name)) a brace
// pattern (docs/messages.md has both syntaxes), through the library's one
// engine: numbers are written as the GNU C library writes them on every
// platform. A UTF-8 pattern (std::string_view) gives std::string, a
// TextView pattern gives Text. Arguments: integers, floating point (long
// double as double), char16_t and char32_t as one code point, text as
// const char*, std::string or std::string_view (UTF-8) and as const Char*,
// Text, TextView or char16_t strings (UTF-16); any other type does not
// compile. A pattern that does
// not fit its arguments throws kiv::FormatError.

// A message that does not format: what() names the kind and the offset
// (in code units of the pattern) of the first error.
class FormatError : public Error {
 public:
  FormatError(int code, std::int64_t offset)
      : Error("kiv::format: " + describe(code) + " at offset " +
              std::to_string(offset)),
        code_(code),
        offset_(offset) {}
  // A KIV_FORMAT_ERROR_* value.
  int code() const { return code_; }
  std::int64_t offset() const { return offset_; }

 private:
  static std::string describe(int code) {
    switch (code) {
      case KIV_FORMAT_ERROR_SYNTAX:
        return "the pattern does not parse";
      case KIV_FORMAT_ERROR_MISSING_ARG:
        return "no such argument";
      case KIV_FORMAT_ERROR_WRONG_TYPE:
        return "the argument's type does not fit the conversion";
      case KIV_FORMAT_ERROR_MIXED:
        return "numbered and unnumbered conversions together";
      case KIV_FORMAT_ERROR_NO_OTHER:
        return "a select without its other branch";
      case KIV_FORMAT_ERROR_TOO_LARGE:
        return "a number or nesting too large";
      case KIV_FORMAT_ERROR_NO_TEXT:
        return "no text to format";
      default:
        return "the call cannot be made";
    }
  }

  int code_;
  std::int64_t offset_;
};

namespace detail {

template <typename T>
struct NamedArg {
  const char* name;
  const T& value;
};

template <typename T>
struct CountArg {
  T value;
};

template <typename T>
inline constexpr bool kAlwaysFalse = false;

template <typename T>
kivFormatArg argOf(const T& v) {
  kivFormatArg a{};
  using U = std::decay_t<T>;
  if constexpr (std::is_same_v<U, bool>) {
    static_assert(kAlwaysFalse<T>, "kiv::format: bool is not an argument");
  } else if constexpr (std::is_same_v<U, char16_t> ||
                       std::is_same_v<U, char32_t> ||
                       std::is_same_v<U, wchar_t>) {
    a.type = KIV_ARG_CHAR;
    a.value.u = static_cast<std::uint64_t>(v);
  } else if constexpr (std::is_same_v<U, char>) {
    a.type = KIV_ARG_CHAR;
    a.value.u = static_cast<unsigned char>(v);
  } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
    a.type = KIV_ARG_INT;
    a.value.i = static_cast<std::int64_t>(v);
  } else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) {
    static_assert(std::is_integral_v<U>, "kiv::format: pass an enum's value");
    a.type = KIV_ARG_UINT;
    a.value.u = static_cast<std::uint64_t>(v);
  } else if constexpr (std::is_floating_point_v<U>) {
    a.type = KIV_ARG_DOUBLE;
    a.value.d = static_cast<double>(v);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    const std::string_view s(v);
    a.type = KIV_ARG_UTF8;
    a.value.text.units = s.data();
    a.value.text.length = static_cast<std::int64_t>(s.size());
  } else if constexpr (std::is_convertible_v<const T&, TextView>) {
    const TextView s(v);
    a.type = KIV_ARG_UTF16;
    a.value.text.units = s.data();
    a.value.text.length = static_cast<std::int64_t>(s.size());
  } else if constexpr (std::is_convertible_v<const T&, std::u16string_view>) {
    // char16_t text is UTF-16 on Windows too, where Char is wchar_t.
    const std::u16string_view s(v);
    a.type = KIV_ARG_UTF16;
    a.value.text.units = s.data();
    a.value.text.length = static_cast<std::int64_t>(s.size());
  } else {
    static_assert(kAlwaysFalse<T>, "kiv::format: unsupported argument type");
  }
  return a;
}

template <typename T>
kivFormatArg argOf(const NamedArg<T>& named) {
  kivFormatArg a = argOf(named.value);
  a.name = named.name;
  return a;
}

template <typename T>
kivFormatArg argOf(const CountArg<T>& count) {
  kivFormatArg a = argOf(count.value);
  a.flags = KIV_ARG_COUNT;
  return a;
}

// Runs `call(buffer, size)` (an export answering the length needed) with
// a buffer on the stack, and again with one of the needed size when that
// was too short.
template <typename String, typename Call>
String formatted(Call call) {
  using Unit = typename String::value_type;
  Unit small[256];
  kivFormatError error{};
  std::int64_t n = call(small, std::int64_t{256}, &error);
  if (n < 0) throw FormatError(error.code, error.offset);
  if (n < 256) return String(small, static_cast<std::size_t>(n));
  String out(static_cast<std::size_t>(n) + 1, Unit(0));
  n = call(&out[0], static_cast<std::int64_t>(out.size()), &error);
  if (n < 0) throw FormatError(error.code, error.offset);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

template <typename... Args>
std::string formatUtf8(int syntax, std::string_view pattern,
                       const Args&... args) {
  const std::string p(pattern);
  const kivFormatArg list[sizeof...(Args) + 1] = {argOf(args)...};
  return formatted<std::string>(
      [&](char* buffer, std::int64_t size, kivFormatError* error) {
        return kivLangMan_formatMessageUtf8(
            syntax, p.c_str(), list, static_cast<std::int32_t>(sizeof...(Args)),
            buffer, size, error);
      });
}

template <typename... Args>
Text formatText(int syntax, TextView pattern, const Args&... args) {
  const Text p(pattern);
  const kivFormatArg list[sizeof...(Args) + 1] = {argOf(args)...};
  return formatted<Text>([&](Char* buffer, std::int64_t size,
                             kivFormatError* error) {
    return kivLangMan_formatMessage(syntax, p.c_str(), list,
                                    static_cast<std::int32_t>(sizeof...(Args)),
                                    buffer, size, error);
  });
}

}  // namespace detail

// An argument a brace pattern calls by name: kiv::arg("count", n). The
// name is ASCII letters, digits and '_'; the value is referred to, so the
// call must stay within the full expression that formats.
template <typename T>
detail::NamedArg<T> arg(const char* name, const T& value) {
  return detail::NamedArg<T>{name, value};
}

// The count that chooses a plural form in LangMan::formatPlural; it is an
// argument like the others too.
template <typename T>
detail::CountArg<T> count(T n) {
  static_assert(std::is_integral_v<T>, "kiv::count: an integer count");
  return detail::CountArg<T>{n};
}

template <typename... Args>
std::string format(std::string_view pattern, const Args&... args) {
  return detail::formatUtf8(KIV_FORMAT_PRINTF, pattern, args...);
}
template <typename... Args>
Text format(TextView pattern, const Args&... args) {
  return detail::formatText(KIV_FORMAT_PRINTF, pattern, args...);
}
template <typename... Args>
std::string formatNamed(std::string_view pattern, const Args&... args) {
  return detail::formatUtf8(KIV_FORMAT_BRACES, pattern, args...);
}
template <typename... Args>
Text formatNamed(TextView pattern, const Args&... args) {
  return detail::formatText(KIV_FORMAT_BRACES, pattern, args...);
}

// A language manager over one directory of language files: move-only, the
// C handle freed on destruction. A moved-from manager holds no handle: it
// lists no languages, selects nothing and answers every lookup with its
// fallback.
class LangMan {
 public:
  // Lists the language files of `directory` (empty: the current directory)
  // named `prefix`*.kivLang, with `app` those whose application id is
  // exactly `app`. Throws Error naming the directory when it does not exist
  // or cannot be listed (where the C function gives an empty catalog), and
  // when the manager cannot be made; EncodingError when the prefix or the
  // application id is not UTF-8 (a directory's name, on POSIX, is bytes and
  // opens as in C); std::invalid_argument for a NUL within one (which the C
  // function would cut short). The manager keeps the UTF-8 form of its
  // texts, which the UTF-8 lookups answer (kivLangMan_createUtf8).
  explicit LangMan(const std::filesystem::path& directory,
                   std::string_view prefix = {},
                   std::optional<std::string_view> app = std::nullopt) {
    const std::string dir = pathBytes(directory);
    checkedText(prefix);
    if (app) checkedText(*app);
    const std::string pre(prefix);
    std::optional<std::string> id;
    if (app) id = std::string(*app);
    {
      std::error_code error;
      std::filesystem::directory_iterator listing(
          directory.empty() ? std::filesystem::path(".") : directory, error);
      if (error) {
        throw Error("kiv::LangMan: cannot list the directory \"" +
                    shownPath(directory) + "\": " + error.message());
      }
    }
    handle_ = kivLangMan_createUtf8(dir.c_str(), pre.c_str(),
                                    id ? id->c_str() : nullptr);
    if (handle_ == nullptr) {
      throw Error("kiv::LangMan: the manager cannot be made");
    }
  }

  LangMan(LangMan&& other) noexcept
      : handle_(std::exchange(other.handle_, nullptr)) {}
  LangMan& operator=(LangMan&& other) noexcept {
    if (this != &other) {
      kivLangMan_destroy(handle_);
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  LangMan(const LangMan&) = delete;
  LangMan& operator=(const LangMan&) = delete;
  ~LangMan() { kivLangMan_destroy(handle_); }

  // The C handle, for the functions of kiv_lang.h; still owned here.
  kivLangManHandle handle() const { return handle_; }

  // ---- The catalog -----------------------------------------------------

  // The catalog as a range of Language entries (random access by index),
  // fixed at creation. Its views live as long as the manager.
  class Catalog {
   public:
    class iterator {
     public:
      using iterator_category = std::input_iterator_tag;
      using value_type = Language;
      using difference_type = std::ptrdiff_t;
      using pointer = void;
      using reference = Language;

      iterator() = default;
      Language operator*() const { return catalog_->at(index_); }
      iterator& operator++() {
        ++index_;
        return *this;
      }
      iterator operator++(int) {
        iterator before = *this;
        ++index_;
        return before;
      }
      friend bool operator==(const iterator& a, const iterator& b) {
        return a.catalog_ == b.catalog_ && a.index_ == b.index_;
      }
      friend bool operator!=(const iterator& a, const iterator& b) {
        return !(a == b);
      }

     private:
      friend class Catalog;
      iterator(const Catalog* catalog, std::int32_t index)
          : catalog_(catalog), index_(index) {}
      const Catalog* catalog_ = nullptr;
      std::int32_t index_ = 0;
    };

    std::int32_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, size_); }

    // Entry `index`; throws std::out_of_range outside 0 to size() - 1.
    Language at(std::int32_t index) const {
      if (index < 0 || index >= size_) {
        throw std::out_of_range("kiv::LangMan::Catalog: no entry " +
                                std::to_string(index));
      }
      return Language{index,
                      kivLangMan_getLangID(handle_, index),
                      kivLangMan_getEnglishLangName(handle_, index),
                      kivLangMan_getEnglishSubLangName(handle_, index),
                      kivLangMan_getNativeLangName(handle_, index),
                      kivLangMan_getNativeSubLangName(handle_, index),
                      kivLangMan_getLangComment(handle_, index)};
    }
    Language operator[](std::int32_t index) const { return at(index); }

   private:
    friend class LangMan;
    explicit Catalog(kivLangManHandle handle)
        : handle_(handle),
          size_(handle == nullptr ? 0 : kivLangMan_getLangCount(handle)) {}
    kivLangManHandle handle_;
    std::int32_t size_;
  };

  Catalog languages() const& { return Catalog(handle_); }
  Catalog languages() const&& = delete;

  // ---- Choosing the language -------------------------------------------

  // The library's best match for `tag` (case counts, as in C: pass a
  // normalised tag), or nullopt when no entry shares its first subtag.
  std::optional<std::int32_t> findLanguage(std::string_view tag) const {
    const Text t = fromUtf8(tag);
    if (t.find(Char(0)) != Text::npos) return std::nullopt;
    const std::int32_t i =
        kivLangMan_findLangWithMatchingID(handle_, t.c_str());
    return i < 0 ? std::nullopt : std::optional<std::int32_t>(i);
  }

  // Selects entry `index` (nullopt: none) and loads its strings. False when
  // the index lies outside the catalog (nothing changes) or the file could
  // not be loaded (the entry is current, its strings are missing).
  // Invalidates the views of earlier lookups.
  bool select(std::optional<std::int32_t> index) {
    return kivLangMan_setCurrentLang(handle_, index ? *index : -1) == 1;
  }

  // The current entry, or nullopt for none.
  std::optional<std::int32_t> current() const {
    const std::int32_t i = kivLangMan_getCurrentLang(handle_);
    return i < 0 ? std::nullopt : std::optional<std::int32_t>(i);
  }

  // The entry for the first of `preferences` (normalised by
  // normaliseLanguageTag; those that name no language are passed over) that
  // the library matches, else the library's match for "en-us", else entry
  // 0; nullopt only for an empty catalog.
  std::optional<std::int32_t> bestLanguage(
      const std::vector<std::string>& preferences) const {
    for (const std::string& pref : preferences) {
      const std::string tag = normaliseLanguageTag(pref);
      if (tag.empty()) continue;
      if (auto i = findLanguage(tag)) return i;
    }
    if (auto i = findLanguage("en-us")) return i;
    if (!languages().empty()) return 0;
    return std::nullopt;
  }

  // The languages that answer for `preferences`, as gettext reads
  // LANGUAGE: each preference the library matches (normalised by
  // normaliseLanguageTag; those that name no language are passed over), in
  // order, a regional one followed by the entry of its base language when
  // the catalog has one (de-ch, then de), then the entry "en-us" when there
  // is one; each entry once. When no preference matches, bestLanguage's
  // choice alone. Empty only for an empty catalog.
  std::vector<std::int32_t> languageChain(
      const std::vector<std::string>& preferences) const {
    std::vector<std::int32_t> chain;
    auto add = [&chain](std::optional<std::int32_t> i) {
      if (i && std::find(chain.begin(), chain.end(), *i) == chain.end()) {
        chain.push_back(*i);
      }
    };
    for (const std::string& pref : preferences) {
      const std::string tag = normaliseLanguageTag(pref);
      if (tag.empty()) continue;
      const auto found = findLanguage(tag);
      if (!found) continue;
      add(found);
      const std::size_t dash = tag.find('-');
      if (dash != std::string::npos) add(exactLanguage(tag.substr(0, dash)));
    }
    if (chain.empty()) {
      add(bestLanguage(preferences));
    } else {
      add(exactLanguage("en-us"));
    }
    return chain;
  }

  // Makes the listed entries, in order, the fallbacks of the current
  // language (kivLangMan_setFallbackLangs); an empty list clears them. False
  // when an index is outside the catalog or a file does not load (the
  // others still answer). Invalidates the views of earlier lookups that
  // came from a dropped fallback.
  bool setFallbacks(const std::vector<std::int32_t>& indexes) {
    return kivLangMan_setFallbackLangs(
               handle_, indexes.data(),
               static_cast<std::int32_t>(indexes.size())) == 1;
  }

  // Selects the first of languageChain(preferences) and makes the others
  // its fallbacks. Answers the entry selected (nullopt for an empty
  // catalog, which selects nothing and clears the fallbacks); current()
  // tells which entry is current.
  std::optional<std::int32_t> selectPreferences(
      const std::vector<std::string>& preferences) {
    const std::vector<std::int32_t> chain = languageChain(preferences);
    if (chain.empty()) {
      setFallbacks({});
      return std::nullopt;
    }
    select(chain.front());
    setFallbacks(std::vector<std::int32_t>(chain.begin() + 1, chain.end()));
    return chain.front();
  }

  // selectPreferences over the given preferences, by default the user's
  // (userLanguagePreferences()).
  std::optional<std::int32_t> selectBestLanguage(
      const std::vector<std::string>& preferences) {
    return selectPreferences(preferences);
  }
  std::optional<std::int32_t> selectBestLanguage() {
    return selectPreferences(userLanguagePreferences());
  }

  // ---- Strings -----------------------------------------------------------
  // xgettext --keyword=tr --keyword=ptr:1c,2 --keyword=plural:1,2,3t
  // extracts the ids of the UTF-8 forms and of u"..." (L"...") literals,
  // with ptr's context as the msgctxt and plural's two texts as msgid and
  // msgid_plural; it does not look inside KIV_TEXT(...).
  // Each lookup asks the current language, then each fallback in order.

  // The current language's local string for `id`, else `id` itself (as
  // gettext answers the msgid).
  TextView tr(Id id) const& { return lookup(id.c_str(), id.c_str()); }
  // The local string for `id`, else `fallback`.
  TextView tr(Id id, Id fallback) const& {
    return lookup(id.c_str(), fallback.c_str());
  }
  // UTF-8 forms: the same answers, converted.
  std::string tr(std::string_view id) const& { return utf8Lookup(id, id); }
  std::string tr(std::string_view id, std::string_view fallback) const& {
    return utf8Lookup(id, fallback);
  }
  TextView tr(Id) const&& = delete;
  TextView tr(Id, Id) const&& = delete;

  // The local string of `id` in `context` (looked up as context, U+0004,
  // id: the key of gettext's msgctxt and msgid), else `id`.
  TextView ptr(Id context, Id id) const& {
    const Text key = Text(context.c_str()) + Char(4) + id.c_str();
    return lookup(key.c_str(), id.c_str());
  }
  std::string ptr(std::string_view context, std::string_view id) const& {
    std::string key(context);
    key += '\x04';
    key += id;
    return utf8Lookup(key, id);
  }
  TextView ptr(Id, Id) const&& = delete;

  // The form of the plural message `singular` for the count `n` (looked
  // up with the singular as its id, as ngettext takes its msgid), else
  // `singular` for n == 1 and `plural` otherwise, as the library decides.
  TextView plural(Id singular, Id plural, std::uint64_t n) const& {
    const Char* s = kivLangMan_getPluralString(
        handle_, singular.c_str(), n, singular.c_str(), plural.c_str());
    return s != nullptr ? TextView(s)
                        : TextView(n == 1 ? singular.c_str() : plural.c_str());
  }
  std::string plural(std::string_view singular, std::string_view plural,
                     std::uint64_t n) const& {
    return utf8Plural(singular, n, singular, plural);
  }
  TextView plural(Id, Id, std::uint64_t) const&& = delete;

  // The same with an id of its own, which repeats the singular in the
  // common case and which xgettext cannot pair with the message's texts:
  // use plural(singular, plural, n).
  [[deprecated("use plural(singular, plural, n)")]] TextView plural(
      Id id, std::uint64_t n, Id singular, Id plural) const& {
    const Char* s = kivLangMan_getPluralString(
        handle_, id.c_str(), n, singular.c_str(), plural.c_str());
    return s != nullptr ? TextView(s)
                        : TextView(n == 1 ? singular.c_str() : plural.c_str());
  }
  [[deprecated("use plural(singular, plural, n)")]] std::string plural(
      std::string_view id, std::uint64_t n, std::string_view singular,
      std::string_view plural) const& {
    return utf8Plural(id, n, singular, plural);
  }
  TextView plural(Id, std::uint64_t, Id, Id) const&& = delete;

  // ---- Messages ----------------------------------------------------------
  // xgettext --keyword=format --keyword=formatNamed
  // --keyword=formatPlural:1,2 --flag=format:1:c-format extracts them.

  // The current language's text for `id` (else `id` itself) formatted as
  // a printf pattern; a translation that does not format gives way to
  // `id`'s message. Throws FormatError when that fails too.
  template <typename... Args>
  std::string format(std::string_view id, const Args&... args) const& {
    return utf8Message(KIV_FORMAT_PRINTF, id, id, args...);
  }
  template <typename... Args>
  Text format(Id id, const Args&... args) const& {
    return textMessage(KIV_FORMAT_PRINTF, id.c_str(), id.c_str(), args...);
  }
  // The same for a brace pattern.
  template <typename... Args>
  std::string formatNamed(std::string_view id, const Args&... args) const& {
    return utf8Message(KIV_FORMAT_BRACES, id, id, args...);
  }
  template <typename... Args>
  Text formatNamed(Id id, const Args&... args) const& {
    return textMessage(KIV_FORMAT_BRACES, id.c_str(), id.c_str(), args...);
  }
  // A plural message (printf syntax) looked up by `singular`: the form the
  // language's rule gives for the argument wrapped in kiv::count(n), else
  // `singular` for 1 and `plural` otherwise.
  template <typename... Args>
  std::string formatPlural(std::string_view singular, std::string_view plural,
                           const Args&... args) const& {
    return utf8Message(KIV_FORMAT_PRINTF, singular, plural, args...);
  }

 private:
  template <typename... Args>
  std::string utf8Message(int syntax, std::string_view id,
                          std::string_view plural, const Args&... args) const {
    const Text i = checkedText(id);
    const Text many = checkedText(plural);
    return toUtf8(textMessage(syntax, i.c_str(), many.c_str(), args...));
  }

  template <typename... Args>
  Text textMessage(int syntax, const Char* id, const Char* plural,
                   const Args&... args) const {
    const kivFormatArg list[sizeof...(Args) + 1] = {detail::argOf(args)...};
    return detail::formatted<Text>(
        [&](Char* buffer, std::int64_t size, kivFormatError* error) {
          // A moved-from manager formats the caller's own text.
          if (handle_ == nullptr) {
            return kivLangMan_formatMessage(
                syntax, id, list, static_cast<std::int32_t>(sizeof...(Args)),
                buffer, size, error);
          }
          return kivLangMan_getFormattedString(
              handle_, id, id, plural, syntax, list,
              static_cast<std::int32_t>(sizeof...(Args)), buffer, size, error);
        });
  }

  // The directory as kivLangMan_createUtf8 takes it: on POSIX the name's
  // bytes as they are, on Windows its UTF-8 form.
  static std::string pathBytes(const std::filesystem::path& path) {
#if defined(_WIN32)
    std::string bytes = toUtf8(TextView(path.native()));
#else
    std::string bytes = path.native();
#endif
    if (bytes.find('\0') != std::string::npos) {
      throw std::invalid_argument("kiv::LangMan: a path with an embedded NUL");
    }
    return bytes;
  }

  // A path for a message: its name with bytes that are not UTF-8 shown as
  // \xHH.
  static std::string shownPath(const std::filesystem::path& path) {
#if defined(_WIN32)
    try {
      return toUtf8(TextView(path.native()));
    } catch (const EncodingError&) {
      return "(a name with an unpaired surrogate)";
    }
#else
    std::string shown;
    const std::string& bytes = path.native();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      // Each byte that does not begin a well-formed sequence is escaped.
      std::size_t length = 1;
      try {
        const auto c = static_cast<unsigned char>(bytes[i]);
        length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        fromUtf8(std::string_view(bytes).substr(i, length));
      } catch (const EncodingError&) {
        static const char kHex[] = "0123456789abcdef";
        const auto c = static_cast<unsigned char>(bytes[i]);
        shown += "\\x";
        shown += kHex[c >> 4];
        shown += kHex[c & 15];
        continue;
      }
      shown.append(bytes, i, length);
      i += length - 1;
    }
    return shown;
#endif
  }

  // The entry whose tag equals `tag` (ASCII case ignored), or nullopt.
  std::optional<std::int32_t> exactLanguage(std::string_view tag) const {
    const std::int32_t count = kivLangMan_getLangCount(handle_);
    for (std::int32_t i = 0; i < count; ++i) {
      const std::string_view entry = kivLangMan_getLangIDUtf8(handle_, i);
      if (entry.size() == tag.size() &&
          std::equal(entry.begin(), entry.end(), tag.begin(),
                     [](char a, char b) {
                       return detail::asciiLower(a) == detail::asciiLower(b);
                     })) {
        return i;
      }
    }
    return std::nullopt;
  }

  std::string utf8Plural(std::string_view id, std::uint64_t n,
                         std::string_view singular,
                         std::string_view plural) const {
    const std::string i = checkedUtf8(id);
    const std::string one = checkedUtf8(singular);
    const std::string many = checkedUtf8(plural);
    const char* s = kivLangMan_getPluralStringUtf8(handle_, i.c_str(), n,
                                                   one.c_str(), many.c_str());
    return s != nullptr ? std::string(s) : (n == 1 ? one : many);
  }

  // The text as the UTF-8 calls take it, after the checks of checkedText.
  static std::string checkedUtf8(std::string_view utf8) {
    checkedText(utf8);
    return std::string(utf8);
  }

  static Text checkedText(std::string_view utf8) {
    Text t = fromUtf8(utf8);
    if (t.find(Char(0)) != Text::npos) {
      throw std::invalid_argument("kiv::LangMan: text with an embedded NUL");
    }
    return t;
  }

  TextView lookup(const Char* id, const Char* fallback) const {
    const Char* s = kivLangMan_getLocalString(handle_, id, fallback);
    return TextView(s != nullptr ? s : fallback);
  }

  std::string utf8Lookup(std::string_view id, std::string_view fallback) const {
    const std::string i = checkedUtf8(id);
    const char* s = kivLangMan_getLocalStringUtf8(handle_, i.c_str(), nullptr);
    return s != nullptr ? std::string(s) : std::string(fallback);
  }

  kivLangManHandle handle_ = nullptr;
};

}  // namespace v1
}  // namespace kiv

#endif  // KIV_LANG_HPP
