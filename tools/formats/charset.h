// SPDX-License-Identifier: MIT
// Text in a PO file's declared charset, turned into UTF-8: through the C
// library's iconv on POSIX, through the system's code pages on Windows
// (which has no iconv).
#pragma once

#include <string>

namespace kiv::tool {

// The charset a PO header's Content-Type declares ("charset=ISO-8859-1"
// gives "ISO-8859-1"), as written; empty when the header names none.
std::string charsetOfContentType(const std::string& contentType);

// True for the names that stand for UTF-8 or for its ASCII subset, and for
// the template placeholder "CHARSET", which gettext reads as ASCII: text in
// those needs no conversion, only a check that it is valid UTF-8.
bool isUtf8Compatible(const std::string& charset);

// True for a name that may be a charset's: 1 to 64 ASCII letters, digits
// and a few marks. iconv would take a name of other bytes (or none) for the
// locale's own charset, so no other name reaches it.
bool isCharsetName(const std::string& name);

// Converts text in one charset to UTF-8. Move-only; owns its iconv
// descriptor.
class CharsetConverter {
 public:
  // Raises std::invalid_argument when iconv (or Windows) does not know
  // `charset`.
  explicit CharsetConverter(const std::string& charset);
  ~CharsetConverter();
  CharsetConverter(CharsetConverter&& other) noexcept;
  CharsetConverter& operator=(CharsetConverter&&) = delete;
  CharsetConverter(const CharsetConverter&) = delete;
  CharsetConverter& operator=(const CharsetConverter&) = delete;

  // The UTF-8 text of `text`. Raises std::invalid_argument when it holds a
  // sequence that is invalid in the charset (or cut short).
  std::string toUtf8(const std::string& text);

  const std::string& charset() const { return charset_; }

 private:
  std::string charset_;
  void* descriptor_;       // an iconv_t, kept opaque so no system header leaks
  unsigned codePage_ = 0;  // Windows: the code page
};

// True when the converter's charset writes ASCII text as ASCII, as the
// charset of a PO file must: gettext reads the file's keywords, quotes and
// escapes, and every msgid, as those bytes. EBCDIC (IBM037, ...), UTF-16
// and UTF-32 do not; Shift_JIS and JOHAB, which differ from ASCII in "\"
// and "~" only, pass.
bool keepsAscii(CharsetConverter& converter);

}  // namespace kiv::tool
