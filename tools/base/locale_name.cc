// SPDX-License-Identifier: MIT
#include "base/locale_name.h"

#include <vector>

#include "kiv_lang.hpp"
#include "platform/text.h"

namespace kiv::tool {
namespace {

bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool allOf(const std::string& s, bool (*test)(char)) {
  for (char c : s) {
    if (!test(c)) return false;
  }
  return !s.empty();
}

bool isCountry(const std::string& s) {
  return (s.size() == 2 && allOf(s, isAsciiLetter)) ||
         (s.size() == 3 && allOf(s, isAsciiDigit));
}

bool isScript(const std::string& s) {
  return s.size() == 4 && allOf(s, isAsciiLetter);
}

// The scripts gettext's locale names write after "_" ("zh_Hant"); other
// four-letter subtags are modifiers ("en@quot").
bool isUnderscoreScript(const std::string& lower) {
  return lower == "hans" || lower == "hant";
}

std::string titleAscii(const std::string& s) {
  std::string out = asciiLowered(s);
  if (!out.empty()) out[0] = asciiUppered(out.substr(0, 1))[0];
  return out;
}

std::vector<std::string> splitTag(const std::string& tag) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : tag) {
    if (c == '-' || c == '_') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

// True for a subtag that names a script in the tags localeNameToTag makes
// (a script modifier's, or one written after "_"), not for a modifier of
// four letters ("en@quot" gives "en-quot").
bool isScriptSubtag(const std::string& lower) {
  for (const kiv::ScriptModifier& s : kiv::kScriptModifiers) {
    if (lower == s.script) return true;
  }
  return isUnderscoreScript(lower);
}

}  // namespace

std::string localeNameToTag(const std::string& name) {
  std::string tag = kiv::normaliseLanguageTag(name);
  if (!tag.empty() || name.empty()) return tag;
  // A name the rule refuses stays as written, so that a "Language:" or a
  // tag the tool cannot read still ends up where the user can see it.
  tag = asciiLowered(name);
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  return tag;
}

std::string tagToLocaleName(const std::string& tag) {
  const std::vector<std::string> parts = splitTag(tag);
  if (parts.size() < 2) return tag;
  std::string language = asciiLowered(parts[0]);
  std::string script, country, modifier;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::string part = asciiLowered(parts[i]);
    if (country.empty() && isCountry(part)) {
      country = asciiUppered(part);
      continue;
    }
    std::string named;
    for (const kiv::ScriptModifier& s : kiv::kScriptModifiers) {
      if (part == s.script) named = std::string(s.modifier);
    }
    if (named.empty() && i == 1 && isUnderscoreScript(part)) {
      // A script without a modifier of its own, as in "zh_Hant".
      script = titleAscii(part);
      continue;
    }
    if (named.empty()) named = part;
    modifier += (modifier.empty() ? "" : "-") + named;
  }
  std::string out = language;
  if (!script.empty()) out += "_" + script;
  if (!country.empty()) out += "_" + country;
  if (!modifier.empty()) out += "@" + modifier;
  return out;
}

std::string withScriptOf(const std::string& tag, const std::string& other) {
  const std::vector<std::string> own = splitTag(asciiLowered(tag));
  const std::vector<std::string> given = splitTag(asciiLowered(other));
  if (given.size() < 2 || own[0] != given[0] || !isScriptSubtag(given[1]) ||
      (own.size() >= 2 && isScriptSubtag(own[1]))) {
    return tag;
  }
  std::string out = own[0] + "-" + given[1];
  for (std::size_t i = 1; i < own.size(); ++i) out += "-" + own[i];
  return out;
}

std::string localeNameOfFileName(const std::string& path) {
  std::string name = path.substr(path.find_last_of("/\\") + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  name.resize(dot);
  const auto at = name.find('@');
  const std::string modifier =
      at == std::string::npos ? "" : name.substr(at + 1);
  const std::string base = name.substr(0, at);
  const auto underscore = base.find('_');
  const std::string language = base.substr(0, underscore);
  if (language.size() < 2 || language.size() > 3 ||
      !allOf(language, isAsciiLetter)) {
    return {};
  }
  if (underscore != std::string::npos &&
      !isCountry(base.substr(underscore + 1)) &&
      !isScript(base.substr(underscore + 1))) {
    return {};
  }
  if (at != std::string::npos && !allOf(modifier, [](char c) {
        return isAsciiLetter(c) || isAsciiDigit(c);
      })) {
    return {};
  }
  return name;
}

}  // namespace kiv::tool
