/* SPDX-License-Identifier: MIT */
/* A C host over the UTF-8 calls: app LANGDIR TAG FALLBACK_TAG ID...
 * selects the language best matching TAG, puts the one matching
 * FALLBACK_TAG after it, and prints each ID's string (the ID itself when no
 * language has it), one a line. */
#include <stdio.h>
#include <string.h>

#include "kiv_lang.h"

/* The index of the language whose tag (UTF-8) equals `tag`, or -1. */
static int32_t findTag(kivLangManHandle man, const char* tag) {
  int32_t i;
  for (i = 0; i < kivLangMan_getLangCount(man); ++i) {
    if (strcmp(kivLangMan_getLangIDUtf8(man, i), tag) == 0) return i;
  }
  return -1;
}

int main(int argc, char** argv) {
  kivLangManHandle man;
  int32_t current, fallback;
  int i;
  if (argc < 4) {
    fprintf(stderr, "usage: app LANGDIR TAG FALLBACK_TAG ID...\n");
    return 2;
  }
  man = kivLangMan_createUtf8(argv[1], "", NULL);
  if (man == NULL) return 1;
  current = findTag(man, argv[2]);
  fallback = findTag(man, argv[3]);
  if (current < 0 || fallback < 0 ||
      kivLangMan_setCurrentLang(man, current) != 1 ||
      kivLangMan_setFallbackLangs(man, &fallback, 1) != 1) {
    fprintf(stderr, "app: %s or %s is missing from %s\n", argv[2], argv[3],
            argv[1]);
    kivLangMan_destroy(man);
    return 1;
  }
  for (i = 4; i < argc; ++i) {
    printf("%s\n", kivLangMan_getLocalStringUtf8(man, argv[i], argv[i]));
  }
  kivLangMan_destroy(man);
  return 0;
}
