/* SPDX-License-Identifier: MIT */
/* The UTF-8 calls and the fallback chain against gettext itself.
 *
 *   gettext_proof DOMAIN LOCALEDIR LANGDIR LANGUAGE PO...
 *
 * LANGDIR holds the language files made from the PO files, one each, named
 * so that the directory's sorted listing puts them in the order of the PO
 * files; LOCALEDIR holds the same catalogs as gettext reads them, under the
 * names LANGUAGE lists (such as "xx:de"). The program makes a manager with
 * kivLangMan_createUtf8, makes the first file current and the others its
 * fallbacks in order, and for every message of every PO file (the header
 * included) compares, byte for byte, kivLangMan_getLocalStringUtf8 with
 * dgettext and, for a plural message, kivLangMan_getPluralStringUtf8 with
 * dngettext over a range of counts, gettext running with LANGUAGE set as
 * given. A message whose id holds an <inttypes.h> macro ("%<PRIu64>") is
 * left out: gettext's catalog keeps it in a form of its own.
 * Prints the first differences and a summary line; exits 1 on any
 * difference, 2 when the inputs cannot be read. */
#include <gettext-po.h>
#include <libintl.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kiv_lang.h"

static const uint64_t kCounts[] = {0,   1,   2,   3,   4,    5,    6,      7,
                                   10,  11,  12,  19,  20,   21,   22,     25,
                                   100, 101, 102, 111, 1000, 1001, 1000000};

static void ignore(int severity, po_message_t message, const char* filename,
                   size_t lineno, size_t column, int multiline,
                   const char* text) {
  (void)severity, (void)message, (void)filename, (void)lineno;
  (void)column, (void)multiline, (void)text;
}

static void ignore2(int severity, po_message_t message1, const char* filename1,
                    size_t lineno1, size_t column1, int multiline1,
                    const char* text1, po_message_t message2,
                    const char* filename2, size_t lineno2, size_t column2,
                    int multiline2, const char* text2) {
  (void)severity, (void)message1, (void)filename1, (void)lineno1;
  (void)column1, (void)multiline1, (void)text1, (void)message2;
  (void)filename2, (void)lineno2, (void)column2, (void)multiline2;
  (void)text2;
}

struct Tally {
  unsigned long answers, pluralAnswers, leftOut, differences;
};

static void differ(struct Tally* t, const char* key, uint64_t n, int plural,
                   const char* want, const char* got) {
  if (++t->differences > 10) return;
  if (plural) {
    printf("DIFF \"%s\" n=%llu: gettext \"%s\", library \"%s\"\n", key,
           (unsigned long long)n, want, got ? got : "(null)");
  } else {
    printf("DIFF \"%s\": gettext \"%s\", library \"%s\"\n", key, want,
           got ? got : "(null)");
  }
}

/* Compares every message of one PO file. */
static int compareFile(const char* domain, const char* path,
                       kivLangManHandle man, struct Tally* t) {
  const struct po_xerror_handler handler = {ignore, ignore2};
  po_file_t file = po_file_read(path, &handler);
  po_message_iterator_t it;
  po_message_t m;
  if (file == NULL) return 0;
  it = po_message_iterator(file, NULL);
  while ((m = po_next_message(it)) != NULL) {
    const char* ctxt = po_message_msgctxt(m);
    const char* msgid = po_message_msgid(m);
    const char* msgidPlural = po_message_msgid_plural(m);
    size_t keyLength;
    char* key;
    const char* want;
    const char* got;
    size_t i;
    if (po_message_is_obsolete(m)) continue;
    if (strstr(msgid, "<PRI") != NULL ||
        (msgidPlural != NULL && strstr(msgidPlural, "<PRI") != NULL)) {
      ++t->leftOut;
      continue;
    }
    keyLength = (ctxt ? strlen(ctxt) + 1 : 0) + strlen(msgid) + 1;
    key = malloc(keyLength);
    if (key == NULL) break;
    if (ctxt) {
      sprintf(key, "%s\004%s", ctxt, msgid);
    } else {
      strcpy(key, msgid);
    }
    /* gettext answers the key itself when no catalog has it; for a message
       with a context the caller's text is then the msgid. */
    want = dgettext(domain, key);
    if (want == key) want = msgid;
    got = kivLangMan_getLocalStringUtf8(man, key, msgid);
    ++t->answers;
    if (got == NULL || strcmp(want, got) != 0) differ(t, key, 0, 0, want, got);
    for (i = 0; msgidPlural != NULL && i < sizeof kCounts / sizeof *kCounts;
         ++i) {
      const uint64_t n = kCounts[i];
      want = dngettext(domain, key, msgidPlural, (unsigned long)n);
      if (want == key) want = msgid;
      got = kivLangMan_getPluralStringUtf8(man, key, n, msgid, msgidPlural);
      ++t->pluralAnswers;
      if (got == NULL || strcmp(want, got) != 0)
        differ(t, key, n, 1, want, got);
    }
    free(key);
  }
  po_message_iterator_free(it);
  po_file_free(file);
  return 1;
}

int main(int argc, char** argv) {
  const char* domain;
  kivLangManHandle man;
  int32_t count, i;
  int32_t* chain;
  struct Tally t = {0, 0, 0, 0};
  if (argc < 6) {
    fprintf(stderr,
            "usage: gettext_proof DOMAIN LOCALEDIR LANGDIR LANGUAGE PO...\n");
    return 2;
  }
  domain = argv[1];
  /* gettext heeds LANGUAGE only outside the C locale. */
  if (setenv("LANGUAGE", argv[4], 1) != 0 ||
      setlocale(LC_ALL, "C.UTF-8") == NULL) {
    fprintf(stderr, "gettext_proof: the locale C.UTF-8 is missing\n");
    return 2;
  }
  bindtextdomain(domain, argv[2]);
  bind_textdomain_codeset(domain, "UTF-8");

  man = kivLangMan_createUtf8(argv[3], "", NULL);
  count = kivLangMan_getLangCount(man);
  if (man == NULL || count != argc - 5) {
    fprintf(stderr, "gettext_proof: %s lists %d language files, not %d\n",
            argv[3], (int)count, argc - 5);
    kivLangMan_destroy(man);
    return 2;
  }
  chain = malloc(sizeof *chain * (size_t)count);
  if (chain == NULL) return 2;
  for (i = 1; i < count; ++i) chain[i - 1] = i;
  if (kivLangMan_setCurrentLang(man, 0) != 1 ||
      kivLangMan_setFallbackLangs(man, chain, count - 1) != 1) {
    fprintf(stderr, "gettext_proof: the language files do not load\n");
    free(chain);
    kivLangMan_destroy(man);
    return 2;
  }
  free(chain);
  for (i = 5; i < argc; ++i) {
    if (!compareFile(domain, argv[i], man, &t)) {
      fprintf(stderr, "gettext_proof: cannot read %s\n", argv[i]);
      kivLangMan_destroy(man);
      return 2;
    }
  }
  kivLangMan_destroy(man);
  printf(
      "proof %s %s: %lu answers, %lu plural answers, %lu left out, "
      "%lu differences\n",
      domain, argv[4], t.answers, t.pluralAnswers, t.leftOut, t.differences);
  return t.differences == 0 ? 0 : 1;
}
