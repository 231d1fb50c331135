// SPDX-License-Identifier: MIT
#include "utf_text.h"

#include <iterator>
#include <stdexcept>

#include <utf8.h>

#include "tool_error.h"

namespace kiv::tool {

// Converts between UTF-8 and UTF-16 with the checked functions of the utf8 library, whose
// exceptions become std::invalid_argument; argumentToWide turns that into a ToolError with the
// value as subject.
WString utf8ToWide(const std::string& text) {
  WString out;
  try {
    utf8::utf8to16(text.begin(), text.end(), std::back_inserter(out));
  } catch (const utf8::exception&) {
    throw std::invalid_argument("text is not valid UTF-8");
  }
  return out;
}

WString argumentToWide(const std::string& value) {
  try {
    return utf8ToWide(value);
  } catch (const std::invalid_argument& e) {
    throw ToolError(value, e.what());
  }
}

std::string wideToUtf8(const WString& text) {
  std::string out;
  try {
    utf8::utf16to8(text.begin(), text.end(), std::back_inserter(out));
  } catch (const utf8::exception&) {
    throw std::invalid_argument("text is not valid UTF-16");
  }
  return out;
}

std::string bufferToUtf8(const WBuffer& buffer) {
  // The explicit length carries zero units inside the buffer along.
  return wideToUtf8(WString(buffer.text(), buffer.length()));
}

WBuffer utf8ToBuffer(const std::string& text) {
  WBuffer buffer;
  WString wide = utf8ToWide(text);
  // The length counts UTF-16 units, not characters or bytes: U+1F600 is four bytes in UTF-8 and
  // two units here.
  buffer.assignUnits(wide.data(), static_cast<std::uint32_t>(wide.size()));
  return buffer;
}

}  // namespace kiv::tool
