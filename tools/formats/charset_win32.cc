// SPDX-License-Identifier: MIT
// CharsetConverter through the system's code pages, as iconv is no part
// of Windows.
#include <utf8.h>
#include <windows.h>

#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

#include "formats/charset.h"
#include "platform/text.h"

namespace kiv::tool {

namespace {

struct CodePage {
  const char* name;  // lower-case
  unsigned page;
};

// The charsets of gettext catalogs that Windows has a code page for.
constexpr CodePage kCodePages[] = {
    {"iso-8859-1", 28591},  {"latin1", 28591},      {"iso-8859-2", 28592},
    {"iso-8859-3", 28593},  {"iso-8859-4", 28594},  {"iso-8859-5", 28595},
    {"iso-8859-6", 28596},  {"iso-8859-7", 28597},  {"iso-8859-8", 28598},
    {"iso-8859-9", 28599},  {"iso-8859-13", 28603}, {"iso-8859-15", 28605},
    {"koi8-r", 20866},      {"koi8-u", 21866},      {"euc-jp", 20932},
    {"euc-kr", 51949},      {"gb2312", 936},        {"gbk", 936},
    {"cp936", 936},         {"big5", 950},          {"cp950", 950},
    {"shift_jis", 932},     {"cp932", 932},         {"cp949", 949},
    {"windows-1250", 1250}, {"windows-1251", 1251}, {"windows-1252", 1252},
    {"windows-1253", 1253}, {"windows-1254", 1254}, {"windows-1255", 1255},
    {"windows-1256", 1256}, {"windows-1257", 1257}, {"windows-1258", 1258},
    {"cp1250", 1250},       {"cp1251", 1251},       {"cp1252", 1252},
    {"utf-8", 65001},       {"utf8", 65001},
};

// The lookup ignores ASCII case, so "ISO-8859-1" gives 28591. The result 0 means not found; it
// must not reach MultiByteToWideChar, which takes 0 for the system's own ANSI code page.
unsigned codePageOf(const std::string& charset) {
  const std::string name = asciiLowered(charset);
  for (const CodePage& c : kCodePages) {
    if (name == c.name) return c.page;
  }
  return 0;
}

}  // namespace

CharsetConverter::CharsetConverter(const std::string& charset)
    : charset_(charset), descriptor_(nullptr) {
  // After this, a constructed converter has a page from the table, as 0 throws below.
  codePage_ = isCharsetName(charset) ? codePageOf(charset) : 0;
  if (codePage_ == 0) {
    std::string shown;
    for (char c : charset.substr(0, 64)) {
      shown += (c >= 0x20 && c < 0x7f) ? c : '?';
    }
    throw std::invalid_argument("the charset " + shown +
                                " is not one that this build converts");
  }
}

CharsetConverter::~CharsetConverter() = default;

// The code page is a plain number with nothing to release, so it is copied.
CharsetConverter::CharsetConverter(CharsetConverter&& other) noexcept
    : charset_(std::move(other.charset_)),
      descriptor_(std::exchange(other.descriptor_, nullptr)),
      codePage_(other.codePage_) {}

// Goes through UTF-16: one call measures, a second fills the buffer, then the units become UTF-8.
// In ISO-8859-1 the byte E9 becomes the unit 00E9, then the bytes C3 A9.
std::string CharsetConverter::toUtf8(const std::string& text) {
  // MultiByteToWideChar fails for a length of zero, which would otherwise be reported below as
  // invalid text.
  if (text.empty()) return {};
  // The length is passed as an int; a larger one could turn negative, and -1 means text that ends
  // at a zero byte.
  if (text.size() > 0x7fffffff)
    throw std::invalid_argument("text too long to convert");
  const int inLength = static_cast<int>(text.size());
  // The flag makes an invalid sequence fail with 0 rather than be replaced or dropped. With the
  // length given, zero bytes inside the text are converted and no terminator is counted.
  const int wideLength = MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS,
                                             text.data(), inLength, nullptr, 0);
  if (wideLength <= 0)
    throw std::invalid_argument("text that is not valid " + charset_);
  std::u16string wide(static_cast<std::size_t>(wideLength), u'\0');
  // The cast holds because wchar_t is a 16-bit unit on Windows, as char16_t is.
  MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, text.data(), inLength,
                      reinterpret_cast<wchar_t*>(&wide[0]), wideLength);
  std::string out;
  try {
    utf8::utf16to8(wide.begin(), wide.end(), std::back_inserter(out));
  } catch (const utf8::exception&) {
    // An unpaired surrogate is reported as std::invalid_argument, the one type that callers such
    // as keepsAscii catch.
    throw std::invalid_argument("text that is not valid " + charset_);
  }
  return out;
}

}  // namespace kiv::tool
