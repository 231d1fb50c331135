// SPDX-License-Identifier: MIT
#include "charset.h"

#include <cerrno>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "platform/text.h"

#if defined(_WIN32)
#include <utf8.h>
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace kiv::tool {
namespace {}  // namespace

// Finds the charset name in a Content-Type value and converts text in that charset to UTF-8,
// through iconv or, on Windows, through the system's code pages. In both builds the constructor
// refuses an unknown name and toUtf8 refuses invalid text, each with std::invalid_argument, which
// keepsAscii relies on. With iconv, a converter owns its descriptor and hands it over when moved.
// The name is searched for in a lowered copy but cut from the original, so its case stays:
// "text/plain; charset=UTF-8\n" matches at 12 and gives "UTF-8".
std::string charsetOfContentType(const std::string& contentType) {
  const std::string lower = asciiLowered(contentType);
  const auto at = lower.find("charset=");
  if (at == std::string::npos) return {};
  std::string charset = contentType.substr(at + 8);
  const auto end = charset.find_first_of("; \t\r\n");
  if (end != std::string::npos) charset.resize(end);
  return charset;
}

// Converts one probe string and compares the result with it, so a charset fails whether it rejects
// the bytes or maps them to other characters, as UTF-16 does.
bool keepsAscii(CharsetConverter& converter) {
  // Printable ASCII with the white space of a PO file, less "\\" and "~",
  // which the Japanese and Korean national variants of ASCII (Shift_JIS,
  // JOHAB) write as a yen or won sign and an overline: gettext reads those
  // charsets, and a PO file's syntax never needs the two after its escapes
  // are undone.
  std::string ascii = "\t\n\r";
  // 0x20 to 0x7e is 95 characters, 93 without the two left out; 0x7f is a control character and
  // stays out.
  for (char c = 0x20; c < 0x7f; ++c) {
    if (c != '\\' && c != '~') ascii += c;
  }
  try {
    return converter.toUtf8(ascii) == ascii;
  } catch (const std::invalid_argument&) {
    return false;
  }
}

// An empty name, which charsetOfContentType returns when none is declared, counts as compatible,
// as does "charset", the placeholder a gettext template leaves in its header.
bool isUtf8Compatible(const std::string& charset) {
  const std::string c = asciiLowered(charset);
  return c.empty() || c == "utf-8" || c == "utf8" || c == "ascii" ||
         c == "us-ascii" || c == "ansi_x3.4-1968" || c == "charset";
}

namespace {

// Charset names are ASCII letters, digits and a few marks; iconv would take
// a name of other bytes (or none) for the locale's own charset.
bool isCharsetName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    // "/" is not accepted, which also keeps iconv suffixes such as "//TRANSLIT" from changing how
    // the conversion behaves.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                    c == '.' || c == ':' || c == '+';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

#if !defined(_WIN32)

namespace {

iconv_t handleOf(void* descriptor) { return static_cast<iconv_t>(descriptor); }

constexpr std::size_t kOutPiece = 4096;

}  // namespace

CharsetConverter::CharsetConverter(const std::string& charset)
    : charset_(charset),
      descriptor_(isCharsetName(charset) ? iconv_open("UTF-8", charset.c_str())
                                         : reinterpret_cast<iconv_t>(-1)) {
  // iconv_open reports failure as -1, and a refused name is given the same value, so one test
  // covers both.
  if (handleOf(descriptor_) == reinterpret_cast<iconv_t>(-1)) {
    descriptor_ = nullptr;
    std::string shown;
    for (char c : charset.substr(0, 64)) {
      // Bytes outside printable ASCII become "?", so the message stays readable whatever the input
      // holds.
      shown += (c >= 0x20 && c < 0x7f) ? c : '?';
    }
    throw std::invalid_argument("the charset " + shown +
                                " is not one that iconv converts");
  }
}

CharsetConverter::~CharsetConverter() {
  if (descriptor_ != nullptr) iconv_close(handleOf(descriptor_));
}

// Leaves null in the source, which its destructor skips, so the descriptor is closed only once.
CharsetConverter::CharsetConverter(CharsetConverter&& other) noexcept
    : charset_(std::move(other.charset_)),
      descriptor_(std::exchange(other.descriptor_, nullptr)) {}

std::string CharsetConverter::toUtf8(const std::string& text) {
  // Back to the initial shift state, so that a stateful charset starts
  // every string afresh.
  iconv(handleOf(descriptor_), nullptr, nullptr, nullptr, nullptr);
  std::string out;
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char piece[kOutPiece];
  for (;;) {
    char* to = piece;
    std::size_t toLeft = sizeof piece;
    // iconv moves in and inLeft past what it converted, so the next turn resumes there. Once no
    // input is left, the null input asks only for a closing shift sequence.
    const std::size_t done =
        inLeft == 0
            ? iconv(handleOf(descriptor_), nullptr, nullptr, &to, &toLeft)
            : iconv(handleOf(descriptor_), &in, &inLeft, &to, &toLeft);
    // Saved at once, since the append below may allocate and change errno.
    const int error = errno;
    out.append(piece, static_cast<std::size_t>(to - piece));
    if (done != static_cast<std::size_t>(-1)) {
      if (inLeft == 0) {
        // Flush any shift sequence, then stop.
        to = piece;
        toLeft = sizeof piece;
        iconv(handleOf(descriptor_), nullptr, nullptr, &to, &toLeft);
        out.append(piece, static_cast<std::size_t>(to - piece));
        return out;
      }
      continue;
    }
    // The piece was too small for the rest; what it held is already in out, so the loop goes on
    // with an empty one. 10000 bytes of ASCII need at least three pieces of 4096. Other errors,
    // such as an invalid or cut-off sequence, end the conversion.
    if (error == E2BIG) continue;
    throw std::invalid_argument("text that is not valid " + charset_);
  }
}

#else  // _WIN32: the system's code pages, as iconv is no part of Windows

namespace {

// Names must be lower-case, since codePageOf lowers only the name it looks up.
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

unsigned codePageOf(const std::string& charset) {
  const std::string name = asciiLowered(charset);
  for (const CodePage& c : kCodePages) {
    if (name == c.name) return c.page;
  }
  // 0 stands for "not found" and must not reach MultiByteToWideChar, which takes it for the
  // system's default ANSI code page; the constructor throws on it.
  return 0;
}

}  // namespace

CharsetConverter::CharsetConverter(const std::string& charset)
    : charset_(charset), descriptor_(nullptr) {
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

// A code page is a plain number and descriptor_ stays null in this build, so there is nothing to
// release.
CharsetConverter::~CharsetConverter() = default;

CharsetConverter::CharsetConverter(CharsetConverter&& other) noexcept
    : charset_(std::move(other.charset_)),
      descriptor_(std::exchange(other.descriptor_, nullptr)),
      codePage_(other.codePage_) {}

std::string CharsetConverter::toUtf8(const std::string& text) {
  // MultiByteToWideChar fails on a length of 0, which would make empty text look invalid.
  if (text.empty()) return {};
  if (text.size() > 0x7fffffff)
    throw std::invalid_argument("text too long to convert");
  const int inLength = static_cast<int>(text.size());
  // With no output buffer the call only measures, returning the UTF-16 units needed; the flag
  // makes it return 0 on invalid bytes instead of replacing them.
  const int wideLength = MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS,
                                             text.data(), inLength, nullptr, 0);
  if (wideLength <= 0)
    throw std::invalid_argument("text that is not valid " + charset_);
  std::u16string wide(static_cast<std::size_t>(wideLength), u'\0');
  MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, text.data(), inLength,
                      reinterpret_cast<wchar_t*>(&wide[0]), wideLength);
  std::string out;
  try {
    // Throws on a lone surrogate, which is turned into the same exception as other invalid text.
    utf8::utf16to8(wide.begin(), wide.end(), std::back_inserter(out));
  } catch (const utf8::exception&) {
    throw std::invalid_argument("text that is not valid " + charset_);
  }
  return out;
}

#endif

}  // namespace kiv::tool
