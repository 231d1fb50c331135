// SPDX-License-Identifier: MIT
// Kiv Notes' main window, a C++ host: the sample source the translation
// workflow of docs/kivlang.md extracts its messages from. tr(id) and
// ptr(context, id) are the lookups of the C++ header kiv_lang.hpp's
// kiv::LangMan; the Menu type is the window toolkit's, so this file shows
// the calls and is not built.
#include <string>

#include "kiv_lang.hpp"

void buildMenu(const kiv::LangMan& man, Menu& menu) {
  menu.add(man.tr("File"));
  menu.add(man.tr("Save"));
  // The same English word, two translations: the context tells them apart.
  menu.add(man.ptr("menu", "Close"));
  menu.add(man.ptr("button", "Close"));
  menu.add(man.tr("Quit"));
}
