// SPDX-License-Identifier: MIT
// Writing a language file's messages as a bilingual source: XLIFF 1.2 (as
// po2xliff and lconvert write it, so that xliff2po, lconvert and CAT tools
// read it), XLIFF 2.0 and Qt TS (as lconvert writes it, so that lrelease
// and lconvert read it). Each is what its reader in xliff_reader.h and
// ts_reader.h reads back into the same messages: the id, the context, the
// source, the plural forms and whether the message is translated.
//
// The messages are bilingualOfContent's. Each writer raises
// std::invalid_argument (before anything is written: the text is returned
// whole) for text that is not valid UTF-16 or holds a control character
// the format cannot carry: XLIFF 2.0 writes one as <cp hex="001B"/> and TS
// as <byte value="x1b"/> (in texts; in an id or context name it is
// refused), XLIFF 1.2 has no such element and refuses it.
#pragma once

#include <string>

#include "resfile/lang_file_content.h"

namespace kiv::tool {

// XLIFF 1.2: one <file> whose source-language and target-language are the
// reference's and the file's tags; the PO header as the unit
// restype="x-gettext-domain-header"; a translated unit approved="yes" with
// its target state="translated", an untranslated one without a target; a
// context as a context-group of context-type "x-gettext-msgctxt"; a
// plural message as a group restype="x-gettext-plurals" of one unit per
// form (at least two: the second holds the plural source); the id as
// "resname" when the source does not give it.
std::string formatXliff(const LangFileContent& content,
                        const LangFileContent* reference);

// XLIFF 2.0: srcLang and trgLang; a unit per message with one segment,
// state="translated" and a target when translated, state="initial" and no
// target otherwise; the context as a <note category="x-gettext-msgctxt">;
// a plural message as a group type="x-gettext:plurals" of a unit per form;
// the id as the unit's (or group's) "name" when the source does not give
// it; the PO header as the unit type="x-gettext:header".
std::string formatXliff2(const LangFileContent& content,
                         const LangFileContent* reference);

// Qt TS 2.1: "language" the file's tag in gettext's form ("pt_BR"),
// "sourcelanguage" the reference's; the PO header's fields as lconvert's
// <extra-po-header-*> elements; each context as a message's <comment> (a
// context "Name|comment" as the context's name and the comment, as
// lconvert reads it back); an untranslated message's translation
// type="unfinished"; a plural message numerus="yes" with one numerusform
// per form and its plural source as <extra-po-msgid_plural>; the id as
// the message's "id" when the source does not give it.
std::string formatTs(const LangFileContent& content,
                     const LangFileContent* reference);

}  // namespace kiv::tool
