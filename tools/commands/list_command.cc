// SPDX-License-Identifier: MIT
// kivlang list: the catalog of a language directory, as the library sees it.
#include <iostream>
#include <nlohmann/json.hpp>

#include "base/tool_error.h"
#include "commands/commands.h"
#include "commands/lang_man_session.h"
#include "output/text_table.h"

namespace kiv::tool {

// Prints the languages of a catalog as a JSON array or a text table. Both branches walk the
// library's indexes from 0 to count - 1 and ask for the same values, so a new column belongs in
// both. The session owns the handle and has to outlive the last getter call. An empty catalog is
// no error: JSON gives [], the table its header row alone.
int runList(const ListOptions& options) {
  const CatalogOptions& c = options.catalog;
  LangManSession session(c.directory, c.prefix, c.appId ? &*c.appId : nullptr);
  kivLangManHandle h = session.handle();
  const int32_t count = kivLangMan_getLangCount(h);
  if (options.json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int32_t i = 0; i < count; ++i) {
      list.push_back({
          {"index", i},
          {"tag", fromLib(kivLangMan_getLangID(h, i))},
          {"englishLang", fromLib(kivLangMan_getEnglishLangName(h, i))},
          {"englishSubLang", fromLib(kivLangMan_getEnglishSubLangName(h, i))},
          {"nativeLang", fromLib(kivLangMan_getNativeLangName(h, i))},
          {"nativeSubLang", fromLib(kivLangMan_getNativeSubLangName(h, i))},
          {"comment", fromLib(kivLangMan_getLangComment(h, i))},
      });
    }
    // dump throws on malformed UTF-8 by default; fromLib's fallback for bad stored text yields
    // ASCII only, which dump accepts.
    std::cout << list.dump(2) << '\n';
    return kExitClean;
  }
  TextTable table;
  table.addRow({"#", "TAG", "LANGUAGE", "COUNTRY", "NATIVE", "NATIVE COUNTRY",
                "COMMENT"});
  for (int32_t i = 0; i < count; ++i) {
    table.addRow({std::to_string(i), fromLib(kivLangMan_getLangID(h, i)),
                  fromLib(kivLangMan_getEnglishLangName(h, i)),
                  fromLib(kivLangMan_getEnglishSubLangName(h, i)),
                  fromLib(kivLangMan_getNativeLangName(h, i)),
                  fromLib(kivLangMan_getNativeSubLangName(h, i)),
                  fromLib(kivLangMan_getLangComment(h, i))});
  }
  table.print(std::cout);
  return kExitClean;
}

}  // namespace kiv::tool
