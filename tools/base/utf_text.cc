// SPDX-License-Identifier: MIT
#include "base/utf_text.h"

#include <utf8.h>

#include <cstdio>
#include <iterator>
#include <stdexcept>

#include "base/tool_error.h"

namespace kiv::tool {

// Uses the checked conversion of utf8cpp, and turns its exception into a standard one so that
// callers need not know that library.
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
    // The malformed value itself becomes the subject of the error line.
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
  // The length is passed explicitly, so a zero unit inside the text does not cut it short.
  return wideToUtf8(WString(buffer.text(), buffer.length()));
}

WBuffer utf8ToBuffer(const std::string& text) {
  WBuffer buffer;
  WString wide = utf8ToWide(text);
  buffer.assignUnits(wide.data(), static_cast<std::uint32_t>(wide.size()));
  return buffer;
}

std::size_t findLoneSurrogate(const WString& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const WChar unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
        text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Steps over the low half of a pair; otherwise the next round would report it as a lone
      // surrogate.
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      return i;
    }
  }
  return WString::npos;
}

std::string displayText(const WString& text) {
  std::string out;
  WString run;  // well-formed units since the last lone surrogate
  for (std::size_t i = 0; i < text.size(); ++i) {
    const WChar unit = text[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      run.push_back(unit);
      run.push_back(text[++i]);
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      out += wideToUtf8(run);
      run.clear();
      // Six characters and the terminating zero fit in these 8 bytes.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x",
                    static_cast<unsigned>(unit));
      out += escape;
    } else {
      run.push_back(unit);
    }
  }
  return out + wideToUtf8(run);
}

std::string loneSurrogateInPo(const std::string& what, const WString& text) {
  char unit[8];
  // The precondition matters here: without a lone surrogate the index would be npos, far outside
  // the text.
  std::snprintf(unit, sizeof unit, "%04X",
                static_cast<unsigned>(text[findLoneSurrogate(text)]));
  return "the " + what + " holds the unpaired surrogate U+" + unit +
         ", which a PO file cannot hold";
}

std::string fieldOfId(const char* field, const WString& id) {
  // Goes through displayText, so that an id with a lone surrogate can still be named instead of
  // raising.
  const std::string quoted = "\"" + displayText(id) + "\"";
  if (std::string(field) == "id") return "id " + quoted;
  return std::string(field) + " of the id " + quoted;
}

// Looks back from the end for the last byte that is not a continuation and compares the length it
// announces with the bytes present. For 61 E2 82, E2 is found at back = 2 and needs 3, so the
// answer is 1; once AC follows, back is 3 and all 4 bytes count.
std::size_t wholeCharactersPrefix(std::string_view bytes) {
  const std::size_t n = bytes.size();
  // A sequence is at most 4 bytes: only the last 3 can be an unfinished one.
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto c = static_cast<unsigned char>(bytes[n - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte
    const std::size_t need = c >= 0xF8   ? 1
                             : c >= 0xF0 ? 4
                             : c >= 0xE0 ? 3
                             : c >= 0xC0 ? 2
                                         : 1;
    return need > back ? n - back : n;
  }
  // Reached for empty input, or when the bytes looked at are all continuations, as at the end of a
  // complete 4-byte character; nothing is held back.
  return n;
}

}  // namespace kiv::tool
