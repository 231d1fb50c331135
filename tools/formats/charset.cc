// SPDX-License-Identifier: MIT
#include "formats/charset.h"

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
