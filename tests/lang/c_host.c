// SPDX-License-Identifier: MIT
/* kiv_lang.h from C99: the declarations, the handle type and the calling
 * convention as a C compiler sees them. Driven by c_host_test.cc. */
#include "c_host.h"

#include <stddef.h>

#include "kiv_lang.h"

// A null `a` never matches, not even "", so a getter that answers null counts as a failure where
// the empty string is expected. Both texts must end together: "de" against "deu" stops with the
// 'u' left over and gives 0.
static int sameText(const kivChar* a, const char* b) {
  if (a == NULL) return 0;
  // Going through unsigned char keeps a byte above 0x7F from being sign-extended where char is
  // signed.
  while (*a != 0 && *b != 0 && *a == (kivChar)(unsigned char)*b) {
    ++a;
    ++b;
  }
  return *a == 0 && *b == 0;
}

int kivCHostRun(const kivChar* directory) {
  // C99 has no u"" literals, so each text is spelled unit by unit and must bring its own
  // terminating zero.
  static const kivChar empty[] = {0};
  static const kivChar tagDe[] = {'d', 'e', 0};
  static const kivChar id[] = {'h', 'e', 'l', 'l', 'o', 0};
  static const kivChar missing[] = {'n', 'o', 'n', 'e', 0};
  static const kivChar fallback[] = {'f', 'b', 0};
  int failures = 0;
  int32_t index;
  kivLangManHandle man = kivLangMan_create(directory, empty, NULL);
  // 100 is more than the checks below can add up to, so it cannot be mistaken for a failure count.
  if (man == NULL) return 100;
  if (kivLangMan_getLangCount(man) != 1) ++failures;
  index = kivLangMan_findLangWithMatchingID(man, tagDe);
  if (index != 0) ++failures;
  if (!sameText(kivLangMan_getLangID(man, 0), "de")) ++failures;
  if (!sameText(kivLangMan_getEnglishLangName(man, 0), "German")) ++failures;
  if (!sameText(kivLangMan_getNativeLangName(man, 0), "Deutsch")) ++failures;
  if (!sameText(kivLangMan_getNativeSubLangName(man, 0), "")) ++failures;
  if (!sameText(kivLangMan_getEnglishSubLangName(man, 0), "")) ++failures;
  if (!sameText(kivLangMan_getLangComment(man, 0), "")) ++failures;
  // The string lookups below need a current language; without one, the first would answer the
  // fallback.
  if (kivLangMan_setCurrentLang(man, 0) != 1) ++failures;
  if (kivLangMan_getCurrentLang(man) != 0) ++failures;
  if (!sameText(kivLangMan_getLocalString(man, id, fallback), "Hallo")) {
    ++failures;
  }
  if (!sameText(kivLangMan_getDefaultString(man, id), "Hello")) ++failures;
  // Compares pointers, not texts: on a miss the caller's own array must come back.
  if (kivLangMan_getLocalString(man, missing, fallback) != fallback) {
    ++failures;
  }
  if (kivLangMan_getDefaultString(man, missing) != NULL) ++failures;
  if (kivLangMan_findLocalFile(man, directory, missing, missing, NULL) !=
      NULL) {
    ++failures;
  }
  kivLangMan_destroy(man);
  return failures;
}
