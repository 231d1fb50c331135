// SPDX-License-Identifier: MIT
// Kiv Notes' messages with arguments, in the language named on the command
// line: a printf message whose translation reorders its arguments, and a
// brace message with a select on the user's gender.
//
//   kivnotes_messages LANG_DIR TAG
#include <iostream>

#include "kiv_lang.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kivnotes_messages LANG_DIR TAG\n";
    return 2;
  }
  try {
    kiv::LangMan man(argv[1], "kivnotes_", "kivnotes");
    const auto index = man.findLanguage(argv[2]);
    if (!index || !man.select(*index)) {
      std::cerr << "kivnotes_messages: no language " << argv[2] << '\n';
      return 1;
    }
    std::cout << man.format("Copied %d notes to %s", 12, "/home/ada/Notes")
              << '\n';
    const char* const shared =
        "{user} shared {gender, select, female {her} male {his} other "
        "{their}} note";
    for (const char* gender : {"female", "male", "other"}) {
      std::cout << man.formatNamed(shared, kiv::arg("user", "Ada"),
                                   kiv::arg("gender", gender))
                << '\n';
    }
  } catch (const kiv::Error& e) {
    std::cerr << "kivnotes_messages: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
