/* SPDX-License-Identifier: MIT */
/* Kiv Notes' strings from C, in UTF-8:
 *
 *   kivnotes_c LANGDIR LANGUAGES [N]
 *
 * LANGUAGES is a list of language tags separated by colons, as gettext's
 * LANGUAGE ("fr:de"): the first the directory holds becomes the current
 * language, the others its fallbacks, so that a message the current
 * language lacks comes from the next one that has it. Prints the
 * languages used and a few strings, the plural one for the count N
 * (default 2). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kiv_lang.h"

/* The entry whose tag (UTF-8) is the `length` bytes at `tag`, or -1. */
static int32_t findTag(kivLangManHandle man, const char* tag, size_t length) {
  int32_t i;
  for (i = 0; i < kivLangMan_getLangCount(man); ++i) {
    const char* id = kivLangMan_getLangIDUtf8(man, i);
    if (strlen(id) == length && strncmp(id, tag, length) == 0) return i;
  }
  return -1;
}

int main(int argc, char** argv) {
  static const char* const ids[] = {"File", "Print...", "Welcome to Kiv Notes"};
  kivLangManHandle man;
  int32_t chain[16];
  int32_t count = 0;
  const char* p;
  unsigned long n = 2;
  size_t i;
  if (argc < 3) {
    fprintf(stderr, "usage: kivnotes_c LANGDIR LANGUAGES [N]\n");
    return 2;
  }
  if (argc > 3) n = strtoul(argv[3], NULL, 10);
  man = kivLangMan_createUtf8(argv[1], "kivnotes_", "kivnotes");
  if (man == NULL) {
    fprintf(stderr, "kivnotes_c: out of memory\n");
    return 1;
  }
  for (p = argv[2]; *p != '\0' && count < 16;) {
    const char* end = strchr(p, ':');
    const size_t length = end ? (size_t)(end - p) : strlen(p);
    const int32_t index = findTag(man, p, length);
    if (index >= 0) chain[count++] = index;
    p += length;
    if (*p == ':') ++p;
  }
  if (count == 0) {
    printf("no language of \"%s\": the texts as written\n", argv[2]);
  } else {
    int32_t k;
    kivLangMan_setCurrentLang(man, chain[0]);
    kivLangMan_setFallbackLangs(man, chain + 1, count - 1);
    printf("languages:");
    for (k = 0; k < count; ++k) {
      printf(" %s (%s)", kivLangMan_getLangIDUtf8(man, chain[k]),
             kivLangMan_getNativeLangNameUtf8(man, chain[k]));
    }
    printf("\n");
  }
  for (i = 0; i < sizeof ids / sizeof *ids; ++i) {
    printf("%s: %s\n", ids[i],
           kivLangMan_getLocalStringUtf8(man, ids[i], ids[i]));
  }
  {
    /* The count goes where the form says "%d"; a translation is never used
       as a format string of its own. */
    const char* form = kivLangMan_getPluralStringUtf8(man, "%d file", n,
                                                      "%d file", "%d files");
    const char* at = strstr(form, "%d");
    printf("%%d file (%lu): ", n);
    if (at == NULL) {
      printf("%s\n", form);
    } else {
      printf("%.*s%lu%s\n", (int)(at - form), form, n, at + 2);
    }
  }
  kivLangMan_destroy(man);
  return 0;
}
