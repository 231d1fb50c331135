/* SPDX-License-Identifier: MIT */
/* Kiv Notes' status line, a C host of the library: the sample source the
 * translation workflow of docs/kivlang.md extracts its messages from. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "kiv_lang.h"

/* Prints the status line in the current language. The manager comes from
 * kivLangMan_createUtf8, so that the UTF-8 lookups answer: their ids are
 * plain literals, which xgettext reads with the keywords of docs/kivlang.md. */
void printStatus(kivLangManHandle lang, int notes) {
  const char* title =
      kivLangMan_getLocalStringUtf8(lang, "Kiv Notes", "Kiv Notes");
  const char* count = kivLangMan_getPluralStringUtf8(
      /* TRANSLATORS: %d is the number of notes in the notebook. */
      lang, "%d note", (uint64_t)(notes < 0 ? 0 : notes), "%d note",
      "%d notes");
  /* The translation is never printf's format: only its one %d is
   * replaced, by the count. */
  const char* at = strstr(count, "%d");
  if (at == NULL) {
    printf("%s: %s\n", title, count);
  } else {
    printf("%s: %.*s%d%s\n", title, (int)(at - count), count, notes, at + 2);
  }
}
