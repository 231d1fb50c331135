// SPDX-License-Identifier: MIT
#include "formats/xml_text.h"

#include <cstdio>
#include <stdexcept>

namespace kiv::tool {

// Escapes text byte by byte for XML, and wraps it as attributes or elements. Multi-byte UTF-8
// passes through unchanged, since its bytes never equal an ASCII character.
std::string xmlEscaped(const std::string& text, bool attribute,
                       ControlCodes codes) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        // Only double quotes need this, because xmlAttribute delimits values with them.
        out += attribute ? "&quot;" : "\"";
        break;
      case '\r':
        out += "&#13;";
        break;
      case '\t':
        out += attribute ? "&#9;" : "\t";
        break;
      case '\n':
        out += attribute ? "&#10;" : "\n";
        break;
      default:
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative and
        // look like a control character.
        if (static_cast<unsigned char>(c) < 0x20) {
          const unsigned code = static_cast<unsigned char>(c);
          char element[32];
          if (!attribute && codes == ControlCodes::kTsByte) {
            std::snprintf(element, sizeof element, "<byte value=\"x%x\"/>",
                          code);
            out += element;
            break;
          }
          if (!attribute && codes == ControlCodes::kXliffCp) {
            std::snprintf(element, sizeof element, "<cp hex=\"%04X\"/>", code);
            out += element;
            break;
          }
          char name[16];
          std::snprintf(name, sizeof name, "U+%04X",
                        static_cast<unsigned>(static_cast<unsigned char>(c)));
          throw std::invalid_argument(
              std::string("the text holds the control character ") + name +
              ", which XML cannot carry");
        }
        out += c;
    }
  }
  return out;
}

// The result starts with a space, so several can be joined straight after an element name.
std::string xmlAttribute(const std::string& name, const std::string& value) {
  return " " + name + "=\"" + xmlEscaped(value, true) + "\"";
}

// The attributes string is not escaped here; it should come from xmlAttribute or be a fixed text
// with a leading space.
std::string xmlElementText(const std::string& name, const std::string& text,
                           const std::string& attributes, ControlCodes codes) {
  return "<" + name + attributes + ">" + xmlEscaped(text, false, codes) + "</" +
         name + ">";
}

}  // namespace kiv::tool
