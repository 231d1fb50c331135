// SPDX-License-Identifier: MIT
// Reading XLIFF sources (".xlf", ".xliff"): version 1.x as translate-
// toolkit's po2xliff, Qt's lconvert and CAT tools write it, version 2.x as
// docs/kivlang.md describes, told apart by the root's "version".
//
// XLIFF 1.x: every <trans-unit> of every <file>'s body (inside <group>s
// too) is a message: its <source> the source text, its <target> the
// translation, its "resname" the id when it has one. A unit is translated
// when its target is not empty and it is approved="yes", or has no
// "approved" and a state of translated, signed-off or final or none at
// all; approved="no" or any other state (new, needs-*) leaves it
// untranslated. A <context-group> with a <context
// context-type="x-gettext-msgctxt"> (on the unit or its plural group) is
// the gettext context; a <group restype="x-gettext-plurals"> is one plural
// message (its first unit's source the singular, its second's the plural,
// the units' targets the forms); the unit restype="x-gettext-domain-header"
// is the PO header. xml:space="default" on the unit or an ancestor makes
// runs of white space one space and trims the text; otherwise (preserve,
// or none given) the text is kept as written. The file's
// target-language is the language.
//
// XLIFF 2.x: every <unit> (inside <group>s too); its segments' (and
// ignorables') sources and targets joined in order; "name" the id; a
// segment's state initial leaves it untranslated, translated, reviewed,
// final or none make a non-empty target count; a <note
// category="x-gettext-msgctxt"> in the unit's <notes> is the context; a
// <group type="x-gettext:plurals"> is one plural message as in 1.x; the
// unit type="x-gettext:header" the PO header. The root's trgLang is the
// language.
//
// Inline markup inside a source or target is dropped and its text kept.
#pragma once

#include <string>

#include "formats/bilingual.h"
#include "formats/xml_tree.h"

namespace kiv::tool {

// Reads the XLIFF file at `path` (`shownName` in messages). Raises
// ToolError when it cannot be read, is not XLIFF, or is refused (see
// xml_tree.h and catalogOfBilingual).
PoCatalog readXliffFile(const std::string& path, const std::string& shownName);
inline PoCatalog readXliffFile(const std::string& path) {
  return readXliffFile(path, path);
}

// The messages of an XLIFF document of either version.
BilingualSource xliffMessages(const XmlElement& root,
                              const std::string& shownName);
BilingualSource xliff2Messages(const XmlElement& root,
                               const std::string& shownName);

}  // namespace kiv::tool
