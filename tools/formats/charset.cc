// SPDX-License-Identifier: MIT
#include "formats/charset.h"

#include <stdexcept>

#include "platform/text.h"

namespace kiv::tool {

std::string charsetOfContentType(const std::string& contentType) {
  const std::string lower = asciiLowered(contentType);
  const auto at = lower.find("charset=");
  if (at == std::string::npos) return {};
  std::string charset = contentType.substr(at + 8);
  const auto end = charset.find_first_of("; \t\r\n");
  if (end != std::string::npos) charset.resize(end);
  return charset;
}

bool keepsAscii(CharsetConverter& converter) {
  // Printable ASCII with the white space of a PO file, less "\\" and "~",
  // which the Japanese and Korean national variants of ASCII (Shift_JIS,
  // JOHAB) write as a yen or won sign and an overline: gettext reads those
  // charsets, and a PO file's syntax never needs the two after its escapes
  // are undone.
  std::string ascii = "\t\n\r";
  for (char c = 0x20; c < 0x7f; ++c) {
    if (c != '\\' && c != '~') ascii += c;
  }
  try {
    return converter.toUtf8(ascii) == ascii;
  } catch (const std::invalid_argument&) {
    return false;
  }
}

bool isUtf8Compatible(const std::string& charset) {
  const std::string c = asciiLowered(charset);
  return c.empty() || c == "utf-8" || c == "utf8" || c == "ascii" ||
         c == "us-ascii" || c == "ansi_x3.4-1968" || c == "charset";
}

bool isCharsetName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                    c == '.' || c == ':' || c == '+';
    if (!ok) return false;
  }
  return true;
}

}  // namespace kiv::tool
