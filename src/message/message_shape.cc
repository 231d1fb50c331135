// SPDX-License-Identifier: MIT
#include "message/message_shape.h"

#include <algorithm>

namespace kiv::message {
namespace {

// Reduces a printf or brace pattern to the set of arguments it reads, then compares two such sets.
// The engine's own parsers do the walking: shapeOf pulls conversions from the printf scanner, or
// lets scanBraces call an observer that records each placeholder. Both routes fill one
// MessageShape, which is sorted and stripped of duplicates before it is returned. syntaxOf and
// compareShapes rest on that result, and the comparison needs the sorted order for its searches.
std::string positionKey(std::size_t index) {
  return "#" + std::to_string(index);
}

char kindOf(char conversion) {
  switch (argClassOf(conversion)) {
    case ArgClass::kText:
      return 's';
    case ArgClass::kFloat:
      return 'f';
    default:
      return 'i';
  }
}

// Reads each key from the pattern itself, since shapeOf passes scanBraces no arguments and a name
// therefore arrives as kNoBraceArg.
template <typename Unit>
class ShapeObserver : public BraceObserver {
 public:
  ShapeObserver(const Unit* p, MessageShape& shape) : p_(p), shape_(shape) {}

  void placeholder(std::size_t arg, std::size_t offset,
                   bool isSelect) override {
    (void)arg;
    // The key as written: the name, or the position.
    std::size_t at = offset + 1;
    while (p_[at] == ' ' || p_[at] == '\t' || p_[at] == '\n' ||
           p_[at] == '\r') {
      ++at;
    }
    std::string key;
    const bool digits = p_[at] >= '0' && p_[at] <= '9';
    if (digits) key = "#";
    for (;
         (p_[at] >= '0' && p_[at] <= '9') || (p_[at] >= 'a' && p_[at] <= 'z') ||
         (p_[at] >= 'A' && p_[at] <= 'Z') || p_[at] == '_';
         ++at) {
      // Key characters are ASCII, so narrowing a UTF-16 unit loses nothing.
      key += static_cast<char>(p_[at]);
    }
    // Rebuilds the number so that spellings of one position agree: "{007}" gives "#007", then
    // "#7".
    if (digits)
      key = positionKey(static_cast<std::size_t>(std::stoul(key.substr(1))));
    shape_.uses.push_back(ArgUse{key, isSelect ? 'x' : 'v'});
    if (isSelect) ++shape_.selects;
  }
  void branch(std::size_t, std::size_t) override {}
  void text(std::size_t, std::size_t) override {}

 private:
  const Unit* p_;
  MessageShape& shape_;
};

// std::unique drops only neighbours, so the sort must come first. Uses #0 i, #0 s, #0 i become #0
// i, #0 s: one key may keep several kinds.
void normalise(MessageShape& shape) {
  std::sort(shape.uses.begin(), shape.uses.end());
  shape.uses.erase(std::unique(shape.uses.begin(), shape.uses.end()),
                   shape.uses.end());
}

}  // namespace

template <typename Unit>
MessageShape shapeOf(Syntax syntax, const Unit* pattern, std::size_t length) {
  MessageShape shape;
  if (syntax == Syntax::kPrintf) {
    PrintfScanner<Unit> scanner(pattern, length);
    Conversion c;
    while (scanner.next(c)) {
      // "%%" writes a percent sign and takes no argument.
      if (c.conversion == '%') continue;
      if (c.widthArg != kNoArg)
        shape.uses.push_back({positionKey(c.widthArg), 'i'});
      if (c.precisionArg != kNoArg) {
        shape.uses.push_back({positionKey(c.precisionArg), 'i'});
      }
      shape.uses.push_back({positionKey(c.arg), kindOf(c.conversion)});
    }
    shape.status = scanner.status();
  } else {
    ShapeObserver<Unit> observer(pattern, shape);
    shape.status = scanBraces(pattern, length, nullptr, 0, observer);
  }
  // Uses gathered before the error would pass for a complete list; `selects` keeps its count.
  if (!shape.status.ok()) shape.uses.clear();
  normalise(shape);
  return shape;
}

template <typename Unit>
int syntaxOf(const Unit* pattern, std::size_t length) {
  const MessageShape printf = shapeOf(Syntax::kPrintf, pattern, length);
  // Printf is tried first, so a text valid in both syntaxes counts as printf. Plain text or a lone
  // "%%" parses but has no uses, and falls through.
  if (printf.status.ok() && !printf.uses.empty()) {
    return static_cast<int>(Syntax::kPrintf);
  }
  const MessageShape braces = shapeOf(Syntax::kBraces, pattern, length);
  if (braces.status.ok() && !braces.uses.empty()) {
    return static_cast<int>(Syntax::kBraces);
  }
  return 0;
}

// Expects two shapes that parsed: `status` is not looked at, and a failed shape's empty uses would
// read as arguments left out. Arguments the source lacks are reported before missing ones and
// differing kinds.
std::string compareShapes(const MessageShape& source,
                          const MessageShape& translation) {
  auto keys = [](const MessageShape& s) {
    std::vector<std::string> out;
    for (const ArgUse& u : s.uses) out.push_back(u.key);
    // Uses are sorted by key first, so equal keys are adjacent and the result suits binary_search.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  };
  auto kinds = [](const MessageShape& s, const std::string& key) {
    std::string out;
    for (const ArgUse& u : s.uses) {
      // Select and plain placeholders accept any value here, so a translation may turn one into
      // the other.
      if (u.key == key && u.kind != 'x' && u.kind != 'v') out += u.kind;
    }
    return out;
  };
  auto name = [](const std::string& key) {
    // Positions are shown counted from 1: "#0" reads "argument 1".
    return key[0] == '#'
               ? "argument " + std::to_string(std::stoul(key.substr(1)) + 1)
               : "argument \"" + key + "\"";
  };
  const std::vector<std::string> a = keys(source);
  const std::vector<std::string> b = keys(translation);
  for (const std::string& k : b) {
    if (!std::binary_search(a.begin(), a.end(), k)) {
      return "the translation uses " + name(k) + ", which the source does not";
    }
  }
  for (const std::string& k : a) {
    if (!std::binary_search(b.begin(), b.end(), k)) {
      return "the translation leaves out " + name(k);
    }
    const std::string ka = kinds(source, k);
    const std::string kb = kinds(translation, k);
    for (const char c : kb) {
      // Each kind in the translation must occur in the source, but not the reverse: a source using
      // #0 as i and s accepts a translation using only s. With "%d" against "%s", `ka` is "i" and
      // `kb` is "s", so the kinds differ.
      if (!ka.empty() && ka.find(c) == std::string::npos) {
        static const char* const kNames[] = {"an integer", "text",
                                             "floating point"};
        auto kindName = [&](char x) {
          return kNames[x == 'i' ? 0 : x == 's' ? 1 : 2];
        };
        return "the translation formats " + name(k) + " as " + kindName(c) +
               ", the source as " + kindName(ka[0]);
      }
    }
  }
  return "";
}

const char* describeFormatError(FormatErrorCode code) {
  switch (code) {
    case FormatErrorCode::kNone:
      return "no error";
    case FormatErrorCode::kSyntax:
      return "the pattern does not parse";
    case FormatErrorCode::kMissingArgument:
      return "no such argument";
    case FormatErrorCode::kWrongType:
      return "the argument's type does not fit the conversion";
    case FormatErrorCode::kMixedNumbering:
      return "numbered and unnumbered conversions together";
    case FormatErrorCode::kMissingOther:
      return "a select without its other branch";
    case FormatErrorCode::kTooLarge:
      return "a number or nesting too large";
    case FormatErrorCode::kBadArgument:
      return "the call cannot be made";
    case FormatErrorCode::kNoText:
      return "no text to format";
  }
  // Reached only by a value outside the enumeration, such as a cast integer.
  return "unknown error";
}

// The template bodies live in this source file, so these instantiations supply what the header
// declares extern.
template MessageShape shapeOf<char>(Syntax, const char*, std::size_t);
template MessageShape shapeOf<char16_t>(Syntax, const char16_t*, std::size_t);
template int syntaxOf<char>(const char*, std::size_t);
template int syntaxOf<char16_t>(const char16_t*, std::size_t);

}  // namespace kiv::message
