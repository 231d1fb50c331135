// SPDX-License-Identifier: MIT
// The language Kiv Notes starts in: the first of the user's preferred UI
// languages the catalog matches, else the user's locale, else en-us, else
// the catalog's first entry.
#ifndef KIVNOTES_WIN32_USER_LANGUAGE_H
#define KIVNOTES_WIN32_USER_LANGUAGE_H

#include "kiv_lang.h"

namespace kivnotes {

// The catalog index to start in, or -1 for an empty catalog.
int32_t userLanguage(kivLangManHandle man);

// The catalog entry for `tag`: the one whose tag is `tag` (in any case)
// when the catalog holds it, else the library's best match
// (kivLangMan_findLangWithMatchingID, which may prefer another entry of the
// same language, "de-ch" for "de"); -1 when none shares its language.
int32_t findLanguage(kivLangManHandle man, const wchar_t* tag);

}  // namespace kivnotes

#endif
