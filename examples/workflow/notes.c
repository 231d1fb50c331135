/* SPDX-License-Identifier: MIT */
/* Kiv Notes' status line, a C host of the library: the sample source the
 * translation workflow of docs/kivlang.md extracts its messages from. */
#include <stdio.h>

#include "kiv_lang.h"

/* Prints the status line in the current language. */
void printStatus(kivLangManHandle lang, int notes) {
  const kivChar* title = kivLangMan_getLocalString(lang, KIV_TEXT("Kiv Notes"),
                                                   KIV_TEXT("Kiv Notes"));
  /* TRANSLATORS: %d is the number of notes in the notebook. */
  const kivChar* count = kivLangMan_getLocalString(lang, KIV_TEXT("%d notes"),
                                                   KIV_TEXT("%d notes"));
  (void)title;
  (void)count;
  (void)notes;
}
