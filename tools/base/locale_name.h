// SPDX-License-Identifier: MIT
// Between gettext's locale names (language[_COUNTRY][.codeset][@modifier],
// as in "Language:" and in catalog file names) and language tags.
#pragma once

#include <string>

namespace kiv::tool {

// The tag for a locale name, by kiv::normaliseLanguageTag (kiv_lang.hpp):
// the language, then the script a modifier names ("@latin" gives "latn",
// "@cyrillic" "cyrl"), then the country, then any other modifier as a
// subtag of its own; the codeset is dropped, "_" becomes "-" and ASCII
// letters are lower-cased. "de_CH.UTF-8" gives "de-ch", "sr@latin"
// "sr-latn", "sr_RS@latin" "sr-latn-rs", "ca@valencia" "ca-valencia". A
// name that rule refuses ("C", "de__CH", a character outside ASCII letters
// and digits) is kept as written, lower-cased with "_" as "-": "de--ch".
std::string localeNameToTag(const std::string& name);

// The locale name gettext writes for a tag, the inverse of the above:
// "pt-br" gives "pt_BR", "sr-latn" "sr@latin", "ca-valencia"
// "ca@valencia". A tag of one subtag stays as it is.
std::string tagToLocaleName(const std::string& tag);

// `tag` with the script subtag of `other` (both tags as localeNameToTag
// makes them) put in after its language, when both name the same language
// and `tag` names no script: a catalog "sr@latin.po" whose header says
// "Language: sr" is Serbian in Latin script, "sr-latn", not the Cyrillic
// "sr"; "sr-rs" with "sr-latn" gives "sr-latn-rs". Otherwise `tag` as it is
// ("de" with "sr-latn", "sr-cyrl" with "sr-latn", "en" with "en-quot").
std::string withScriptOf(const std::string& tag, const std::string& other);

// The locale name a catalog's file name holds when the name, without its
// directory and its extension, is a plain locale name (two or three ASCII
// letters, optionally "_" and a two-letter or three-digit country or a
// four-letter script, and
// optionally "@" and a modifier of ASCII letters and digits): "de.po" and
// "po/pt_BR.po" give "de" and "pt_BR", "sr@latin.po" gives "sr@latin";
// "zh_Hant.po" gives "zh_Hant"; "messages.po" gives "".
std::string localeNameOfFileName(const std::string& path);

}  // namespace kiv::tool
