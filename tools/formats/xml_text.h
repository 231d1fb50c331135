// SPDX-License-Identifier: MIT
// Text written into XML: escaped so that a reader gives back every
// character, or refused when XML 1.0 cannot carry it.
#pragma once

#include <string>

namespace kiv::tool {

// What becomes of a control character XML 1.0 cannot hold (U+0000 to
// U+001F but tab, line feed and carriage return) in character data.
enum class ControlCodes {
  kRefuse,
  // Qt TS: <byte value="x1b"/>.
  kTsByte,
  // XLIFF 2.0: <cp hex="001B"/>.
  kXliffCp,
};

// `text` (UTF-8) as XML character data, or as an attribute value when
// `attribute`: "&", "<" and ">" escaped, in attributes also the quote, and
// carriage returns (and in attributes tabs and line feeds) as character
// references, since a reader would normalise them. Raises
// std::invalid_argument naming the character for a control character that
// `codes` does not write as an element (always in attributes).
std::string xmlEscaped(const std::string& text, bool attribute = false,
                       ControlCodes codes = ControlCodes::kRefuse);

// The attribute ` name="value"`, value escaped.
std::string xmlAttribute(const std::string& name, const std::string& value);

// `<name>text</name>` with the text escaped (for empty text `<name></name>`,
// which every reader of these formats takes as the empty string).
std::string xmlElementText(const std::string& name, const std::string& text,
                           const std::string& attributes = "",
                           ControlCodes codes = ControlCodes::kRefuse);

}  // namespace kiv::tool
