// SPDX-License-Identifier: MIT
// Reading Qt TS sources (".ts").
//
// Every <message> of every <context> is a message: its <source> the source
// text, its <translation> the translation (with numerus="yes" one
// <numerusform> per plural form, the plural source lconvert's
// <extra-po-msgid_plural> or else the source again), its "id" attribute the
// id when it has one. The gettext context is the context's <name> and the
// message's <comment> as lconvert joins them: "Name|comment" when both are
// there, the one that is there alone otherwise. A translation of
// type="unfinished" leaves the message untranslated (the source answers);
// type="obsolete" or "vanished" leaves it out. The PO header is made again
// from lconvert's <extra-po-header-*> elements (the list in
// <extra-po-headers> gives the fields' names and order). The TS root's
// "language" is the language.
#pragma once

#include <string>

#include "formats/bilingual.h"
#include "formats/xml_tree.h"

namespace kiv::tool {

// Reads the TS file at `path` (`shownName` in messages). Raises ToolError
// when it cannot be read, is not TS, or is refused (see xml_tree.h and
// catalogOfBilingual).
PoCatalog readTsFile(const std::string& path, const std::string& shownName);
inline PoCatalog readTsFile(const std::string& path) {
  return readTsFile(path, path);
}

BilingualSource tsMessages(const XmlElement& root,
                           const std::string& shownName);

// lconvert's element name for a PO header field: "extra-po-header-" and
// the name lower-cased with "-" as "_" ("Plural-Forms" gives
// "extra-po-header-plural_forms").
inline constexpr const char* kTsHeaderPrefix = "extra-po-header-";
std::string tsHeaderElement(const std::string& field);

// The PO header lconvert keeps in a root's extra elements: the field names
// in `listName`'s text (comma-separated), each value in the element
// `valuePrefix` and the name as tsHeaderElement makes it (local names, so
// that lconvert's XLIFF, which prefixes "po-header-" with its namespace,
// is read too). Nothing when there is no list.
void qtHeaderOf(const XmlElement& root, const std::string& listName,
                const std::string& valuePrefix, BilingualSource& out);

}  // namespace kiv::tool
