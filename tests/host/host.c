// SPDX-License-Identifier: MIT
/* A C host of kiv_lang, built against the installed header and library
 * only. Usage: host_c FIXTURE_DIR, where FIXTURE_DIR holds the files that
 * kiv_lang_fixture_gen writes. Exits 0 when every answer is right, 1
 * otherwise (each wrong answer is printed). */
#include <kiv_lang.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Runs the C interface of the library through one manager, comparing answers with the texts the
// fixture generator wrote. The helpers work on kivChar strings, and check adds wrong answers to
// this counter, which decides the exit status at the end. The order of calls in main matters:
// lookups without a language come before the first selection, and later checks rely on whichever
// language was selected last.
static int failures = 0;

static size_t textLength(const kivChar* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// Null equals only null, so a null answer where text is expected counts as wrong instead of being
// dereferenced. The loop stops at the first difference or at the end of a; the last comparison
// then tells a prefix from a full match, as "de" against "de-de" compares 0 with '-'.
static int sameText(const kivChar* a, const kivChar* b) {
  if (a == NULL || b == NULL) return a == b;
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// The length test comes first because n - m is unsigned and would wrap for a tail longer than s.
// Neither argument may be null, so callers test the path beforehand.
static int endsWith(const kivChar* s, const kivChar* tail) {
  size_t n = textLength(s), m = textLength(tail);
  return n >= m && sameText(s + (n - m), tail);
}

// A wrong answer is counted and the run goes on, so one run can report several.
static void check(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "host_c: wrong answer: %s\n", what);
    ++failures;
  }
}

/* The directory comes from the command line; the fixture paths are ASCII,
 * so widening each byte is enough. */
static kivChar* widen(const char* s) {
  size_t n = strlen(s), i;
  kivChar* w = (kivChar*)malloc((n + 1) * sizeof(kivChar));
  if (w == NULL) exit(2);
  // Running to i <= n copies the terminator too. The cast through unsigned char avoids sign
  // extension: byte 0xE9 becomes 0x00E9, where a signed char would give 0xFFE9. The caller frees
  // the result.
  for (i = 0; i <= n; ++i) w[i] = (kivChar)(unsigned char)s[i];
  return w;
}

int main(int argc, char** argv) {
  kivChar* dir;
  kivLangManHandle man;
  int32_t count, de, en, i;
  const kivChar* fallback = KIV_TEXT("fallback");
  const kivChar* path;

  if (argc != 2) {
    fprintf(stderr, "usage: host_c FIXTURE_DIR\n");
    return 2;
  }
  dir = widen(argv[1]);

  man = kivLangMan_create(dir, KIV_TEXT("app_"), KIV_TEXT("HostApp"));
  check(man != NULL, "create gives a handle");
  if (man == NULL) return 1;

  /* de-de and en-us belong to HostApp; fr belongs to another application
   * and the damaged file is left out. */
  count = kivLangMan_getLangCount(man);
  check(count == 2, "two languages of HostApp");
  check(kivLangMan_getCurrentLang(man) == -1, "no current language at first");
  for (i = 0; i < count; ++i) {
    printf("%d: %d units of id, %d units of English name\n", (int)i,
           (int)textLength(kivLangMan_getLangID(man, i)),
           (int)textLength(kivLangMan_getEnglishLangName(man, i)));
  }

  // The indexes are looked up rather than assumed, so the checks don't depend on the order in
  // which the directory was scanned.
  de = kivLangMan_findLangWithMatchingID(man, KIV_TEXT("de-de"));
  en = kivLangMan_findLangWithMatchingID(man, KIV_TEXT("en"));
  check(de >= 0 && de < count, "de-de is found");
  check(en >= 0 && en < count && en != de, "en finds en-us");
  check(kivLangMan_findLangWithMatchingID(man, KIV_TEXT("fr")) == -1,
        "fr is another application's");
  // The checks below use both indexes, so they make no sense if either is missing.
  if (de < 0 || en < 0) return 1;

  check(sameText(kivLangMan_getLangID(man, de), KIV_TEXT("de-de")),
        "de langId");
  check(sameText(kivLangMan_getEnglishLangName(man, de), KIV_TEXT("German")),
        "de English name");
  check(sameText(kivLangMan_getNativeLangName(man, de), KIV_TEXT("Deutsch")),
        "de native name");
  check(sameText(kivLangMan_getNativeSubLangName(man, de),
                 KIV_TEXT("Deutschland")),
        "de native country");
  check(
      sameText(kivLangMan_getLangComment(man, de), KIV_TEXT("German strings")),
      "de comment");
  // The file holds "United States" as the native country name, so this longer text can't come from
  // that field.
  check(sameText(kivLangMan_getEnglishSubLangName(man, en),
                 KIV_TEXT("United States of America")),
        "en English country");
  check(sameText(kivLangMan_getLangComment(man, en), KIV_TEXT("")),
        "a missing comment is the empty string");

  // Compares pointers, not texts: the caller must get back the very pointer it passed, not a copy.
  check(kivLangMan_getLocalString(man, KIV_TEXT("greeting"), fallback) ==
            fallback,
        "before a selection the fallback pointer comes back");
  check(kivLangMan_getDefaultString(man, KIV_TEXT("greeting")) == NULL,
        "before a selection there is no default string");

  check(kivLangMan_setCurrentLang(man, de) == 1, "select de");
  check(kivLangMan_getCurrentLang(man) == de, "de is current");
  check(sameText(kivLangMan_getLocalString(man, KIV_TEXT("greeting"), fallback),
                 KIV_TEXT("Hallo")),
        "de local string");
  check(sameText(kivLangMan_getDefaultString(man, KIV_TEXT("greeting")),
                 KIV_TEXT("Hello")),
        "de default string");
  check(
      kivLangMan_getLocalString(man, KIV_TEXT("missing"), fallback) == fallback,
      "an unknown id gives the fallback pointer");
  check(kivLangMan_getDefaultString(man, KIV_TEXT("missing")) == NULL,
        "an unknown id has no default string");

  // The fixture has no manual_de-de.txt, so the search must shorten de-de to de to find this file.
  path = kivLangMan_findLocalFile(man, dir, KIV_TEXT("manual_"),
                                  KIV_TEXT(".txt"), NULL);
  check(path != NULL && endsWith(path, KIV_TEXT("manual_de.txt")),
        "the German manual for de-de");
  check(kivLangMan_findLocalFile(man, dir, KIV_TEXT("nothing_"),
                                 KIV_TEXT(".txt"), NULL) == NULL,
        "no companion file");
  // Reads the path again after a search that found nothing, which must not have disturbed it.
  check(path != NULL && endsWith(path, KIV_TEXT("manual_de.txt")),
        "the earlier path stays valid");

  check(kivLangMan_setCurrentLang(man, en) == 1, "select en-us");
  check(sameText(kivLangMan_getLocalString(man, KIV_TEXT("greeting"), fallback),
                 KIV_TEXT("Hello")),
        "en local string");
  // Valid indexes end at count - 1. The refusal must leave en selected, whereas -1 below is
  // accepted and clears the selection.
  check(kivLangMan_setCurrentLang(man, count) == 0, "an index past the end");
  check(kivLangMan_getCurrentLang(man) == en,
        "a refused index changes nothing");
  check(kivLangMan_setCurrentLang(man, -1) == 1, "select no language");
  check(kivLangMan_getLocalString(man, KIV_TEXT("greeting"), NULL) == NULL,
        "no language: the null fallback comes back");

  {
    /* The message exports through the import library, with 64-bit
     * arguments and results (the 32-bit build passes them on the stack). */
    kivFormatArg args[2];
    char narrow[32];
    kivChar wide[32];
    kivFormatError error;
    memset(args, 0, sizeof args);
    args[0].type = KIV_ARG_INT;
    args[0].value.i = -1234567890123LL;
    args[1].type = KIV_ARG_DOUBLE;
    args[1].value.d = 0.000123456;
    // The result counts units without the terminator: 9 for "1.235e-04", 1 for the bar and 14 for
    // the integer make 24. Positions in printf patterns start at 1, so %2$ takes args[1].
    check(
        kivLangMan_formatMessageUtf8(KIV_FORMAT_PRINTF, "%2$.3e|%1$lld", args,
                                     2, narrow, sizeof narrow, &error) == 24 &&
            strcmp(narrow, "1.235e-04|-1234567890123") == 0,
        "a printf message with positions, glibc's spelling");
    // Brace positions start at 0, so {1} is the double. The capacity 32 is in units, not bytes.
    check(kivLangMan_formatMessage(KIV_FORMAT_BRACES, KIV_TEXT("{1}"), args, 2,
                                   wide, 32, &error) == 11 &&
              sameText(wide, KIV_TEXT("0.000123456")),
          "a brace message");
    // %s meets the integer in args[0]; the offset is 0 because the conversion opens the pattern.
    check(kivLangMan_formatMessageUtf8(KIV_FORMAT_PRINTF, "%s", args, 2, narrow,
                                       sizeof narrow, &error) == -1 &&
              error.code == KIV_FORMAT_ERROR_WRONG_TYPE && error.offset == 0,
          "a type that does not fit is an error");
    // The unknown id makes "%d!" the pattern. 1234567890123 is 287 * 2^32 + 1912276171, so the low
    // 32 bits of the negative value read as -1912276171: 11 units, and 12 with the exclamation
    // mark.
    check(kivLangMan_getFormattedString(
              man, KIV_TEXT("missing"), KIV_TEXT("%d!"), NULL,
              KIV_FORMAT_PRINTF, args, 1, wide, 32, &error) == 12 &&
              sameText(wide, KIV_TEXT("-1912276171!")),
          "a lookup that formats the fallback (%d takes 32 bits)");
  }

  kivLangMan_destroy(man);
  // Destroying a null handle must do nothing, so a host may do so without a test.
  kivLangMan_destroy(NULL);
  free(dir);

  if (failures != 0) return 1;
  printf("host_c: all answers right\n");
  return 0;
}
