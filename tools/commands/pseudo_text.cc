// SPDX-License-Identifier: MIT
#include "commands/pseudo_text.h"

#include <cstddef>
#include <vector>

#include "message/brace_format.h"
#include "message/message_shape.h"

namespace kiv::tool {
namespace {

constexpr WChar kContextSeparator = 0x0004;

// Accented look-alikes of a-z and A-Z, all in the Basic Multilingual Plane
// so that every letter stays one unit and the text stays legible.
constexpr char16_t kLower[26] = {u'á', u'ƀ', u'ç', u'ð', u'é', u'ƒ', u'ĝ',
                                 u'ĥ', u'í', u'ĵ', u'ķ', u'ĺ', u'ɱ', u'ñ',
                                 u'ö', u'þ', u'ǫ', u'ŕ', u'š', u'ţ', u'û',
                                 u'ṽ', u'ŵ', u'ẋ', u'ý', u'ž'};
constexpr char16_t kUpper[26] = {u'Á', u'Ɓ', u'Ç', u'Ð', u'É', u'Ƒ', u'Ĝ',
                                 u'Ĥ', u'Í', u'Ĵ', u'Ķ', u'Ĺ', u'Ṁ', u'Ñ',
                                 u'Ö', u'Þ', u'Ǫ', u'Ŕ', u'Š', u'Ţ', u'Û',
                                 u'Ṽ', u'Ŵ', u'Ẋ', u'Ý', u'Ž'};

bool isAsciiLetter(WChar c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(WChar c) { return c >= '0' && c <= '9'; }
bool isNameUnit(WChar c) {
  return isAsciiLetter(c) || isAsciiDigit(c) || c == '_';
}
bool isSpace(WChar c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f' || c == 0x00A0 || c == 0x3000;
}
bool isOneOf(WChar c, const char* set) {
  for (; *set != '\0'; ++set) {
    if (c == static_cast<WChar>(*set)) return true;
  }
  return false;
}

// The length of the protected part that starts at text[i], or 0 when the
// unit there is translatable. Protected parts are whatever an application
// or toolkit interprets, so changing a unit of one would break the text.
std::size_t protectedLength(const WString& text, std::size_t i) {
  const std::size_t n = text.size();
  const WChar c = text[i];
  if (c == '%') {
    // %%, or %[position$][flags][width][.precision][length]conversion; any
    // ASCII letter ends a directive, so that strftime's %I and %p and
    // glibc's I flag come through too.
    if (i + 1 < n && text[i + 1] == '%') return 2;
    std::size_t j = i + 1;
    while (j < n && isAsciiDigit(text[j])) ++j;
    if (j < n && text[j] == '$') ++j;
    while (j < n && isOneOf(text[j], "-+ #0'I")) ++j;
    while (j < n && (isAsciiDigit(text[j]) || isOneOf(text[j], "*.$"))) ++j;
    while (j < n && isOneOf(text[j], "hlLqjzt")) ++j;
    if (j < n && isAsciiLetter(text[j])) return j + 1 - i;
    // "%I:" is strftime's hour, not a flag without a conversion.
    if (i + 1 < n && isAsciiLetter(text[i + 1])) return 2;
    return 1;
  }
  if (c == '{') {
    if (i + 1 < n && text[i + 1] == '{') return 2;
    std::size_t j = i + 1;
    while (j < n && isNameUnit(text[j])) ++j;
    if (j > i + 1 && j < n && text[j] == '}') return j + 1 - i;
    // {name, plural, ...} and other brace forms: up to the matching brace
    // on the same nesting level, when there is one.
    return 0;
  }
  if (c == '}' && i + 1 < n && text[i + 1] == '}') return 2;
  if (c == '\\') {
    // "\n", "\t", "\\", "\"" stay as they are; before a directive or a
    // placeholder ("\%c") the backslash stands alone, so that the directive
    // is protected as a whole.
    if (i + 1 >= n || isOneOf(text[i + 1], "%{<&")) return 1;
    return 2;
  }
  if (c == '<') {
    // A markup tag: "<", a letter, "/" or "!", then anything up to ">".
    if (i + 1 < n && (isAsciiLetter(text[i + 1]) || text[i + 1] == '/' ||
                      text[i + 1] == '!')) {
      for (std::size_t j = i + 1; j < n; ++j) {
        if (text[j] == '>') return j + 1 - i;
        if (text[j] == '<') break;
      }
    }
    return 0;
  }
  if (c == '&') {
    // An entity: "&name;", "&#123;" or "&#x1F;".
    std::size_t j = i + 1;
    if (j < n && text[j] == '#') ++j;
    const std::size_t start = j;
    while (j < n && isNameUnit(text[j])) ++j;
    if (j > start && j < n && text[j] == ';') return j + 1 - i;
    return 0;
  }
  if (c < 0x20 || c == 0x7F) return 1;
  return 0;
}

// Marks the units of a brace message's texts (outside placeholders, and
// in every select branch) as the library's engine reads them.
class TextMask : public message::BraceObserver {
 public:
  explicit TextMask(std::size_t n) : mask(n, false) {}
  void placeholder(std::size_t, std::size_t, bool) override {}
  void branch(std::size_t, std::size_t) override {}
  void text(std::size_t offset, std::size_t length) override {
    for (std::size_t k = offset; k < offset + length; ++k) mask[k] = true;
  }
  std::vector<bool> mask;
};

// Which units of `core` may change: for a message with a select, only its
// texts (the select's keywords and structure stay as the engine reads
// them); otherwise every unit, the protected parts being found as they go.
std::vector<bool> translatableUnits(const WString& core) {
  const message::MessageShape shape =
      message::shapeOf(message::Syntax::kBraces, core.data(), core.size());
  if (shape.status.ok() && shape.selects > 0) {
    TextMask texts(core.size());
    message::scanBraces(core.data(), core.size(), nullptr, 0, texts);
    return texts.mask;
  }
  return std::vector<bool>(core.size(), true);
}

WString accented(const WString& core) {
  WString out = u"[!! ";
  std::size_t letters = 0;
  const std::vector<bool> translatable = translatableUnits(core);
  for (std::size_t i = 0; i < core.size();) {
    if (!translatable[i]) {
      out += core[i++];
      continue;
    }
    const std::size_t keep = protectedLength(core, i);
    if (keep > 0) {
      out.append(core, i, keep);
      i += keep;
      continue;
    }
    const WChar c = core[i++];
    ++letters;
    if (c >= 'a' && c <= 'z') {
      out += kLower[c - 'a'];
    } else if (c >= 'A' && c <= 'Z') {
      out += kUpper[c - 'A'];
    } else {
      out += c;
    }
  }
  const std::size_t padding = pseudoPadding(letters);
  if (padding > 0) {
    out += u' ';
    out.append(padding, u'~');
  }
  out += u" !!]";
  return out;
}

}  // namespace

std::size_t pseudoPadding(std::size_t letters) {
  const std::size_t percent = letters <= 20 ? 40 : 30;
  return (letters * percent + 99) / 100;
}

WString pseudoLocalize(const WString& text, PseudoStyle style) {
  const std::size_t context = text.rfind(kContextSeparator);
  const std::size_t start = context == WString::npos ? 0 : context + 1;
  std::size_t begin = start;
  std::size_t end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  if (begin == end) return text;

  const WString core = text.substr(begin, end - begin);
  WString out = text.substr(0, begin);
  if (style == PseudoStyle::kAccented) {
    out += accented(core);
  } else {
    out += u"\u200F\u202E";
    out += core;
    out += u"\u202C\u200F";
  }
  out.append(text, end, WString::npos);
  return out;
}

WString withIdShown(const WString& text, const WString& id) {
  WString mark = u"\u27E6";
  for (WChar c : id) {
    switch (c) {
      case u'\u0004':
        mark += u'|';
        break;
      case u'%':
        mark += u'\uFF05';
        break;
      case u'{':
        mark += u'\uFF5B';
        break;
      case u'}':
        mark += u'\uFF5D';
        break;
      default:
        mark += c;
    }
  }
  mark += u"\u27E7 ";
  const std::size_t start = text.find_first_not_of(u" \t\r\n");
  WString out = text;
  out.insert(start == WString::npos ? text.size() : start, mark);
  return out;
}

}  // namespace kiv::tool
