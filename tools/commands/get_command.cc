// SPDX-License-Identifier: MIT
// kivlang get: the strings a host gets for a language tag.
#include <cstdio>
#include <iostream>

#include "base/locale_name.h"
#include "base/tool_error.h"
#include "base/utf_text.h"
#include "commands/commands.h"
#include "commands/lang_man_session.h"

namespace kiv::tool {
namespace {

// The id as printed: control characters (the U+0004 between a gettext
// context and its msgid, a tab) shown as \xNN so that each line stays one
// id and one string.
std::string printableId(const std::string& id) {
  std::string out;
  for (char c : id) {
    if (static_cast<unsigned char>(c) < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02x", static_cast<unsigned>(c));
      out += esc;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

int runGet(const GetOptions& options) {
  const CatalogOptions& c = options.catalog;
  LangManSession session(c.directory, c.prefix, c.appId ? &*c.appId : nullptr);
  kivLangManHandle h = session.handle();
  // A person types a tag as a locale name or in any case ("de_CH.UTF-8",
  // "DE-CH"); the library compares tags as written, so the tool asks for
  // the form its files' tags take.
  const WString tag = argumentToWide(localeNameToTag(options.tag));
  const int32_t index = kivLangMan_findLangWithMatchingID(h, toLib(tag));
  if (index < 0) {
    throw ToolError(c.directory, "no language matches \"" + options.tag + "\"",
                    kExitFindings);
  }
  if (kivLangMan_setCurrentLang(h, index) != 1) {
    throw ToolError(fromLib(kivLangMan_getLangID(h, index)),
                    "the library could not load this language");
  }
  std::cout << "language " << index << ": "
            << fromLib(kivLangMan_getLangID(h, index)) << '\n';
  int status = kExitClean;
  for (const std::string& id : options.ids) {
    const WString wide = argumentToWide(id);
    // Null fallbacks: a miss answers null, whatever the count.
    const kivChar* text =
        options.count ? kivLangMan_getPluralString(
                            h, toLib(wide), *options.count, nullptr, nullptr)
                      : kivLangMan_getLocalString(h, toLib(wide), nullptr);
    if (text == nullptr) {
      std::cout << printableId(id) << "\t(missing)\n";
      status = kExitFindings;
    } else {
      std::cout << printableId(id) << '\t' << fromLib(text) << '\n';
    }
  }
  return status;
}

}  // namespace kiv::tool
