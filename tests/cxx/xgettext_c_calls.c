/* SPDX-License-Identifier: MIT */
/* The C lookups with literal ids, for the xgettext check
   (check_xgettext.cmake): the keywords docs/using.md names must extract
   each id, and a plural message's two texts. The test program calls it,
   so that the calls are real. */
#include "kiv_lang.h"

const char* kivXgettextCCalls(kivLangManHandle man, uint64_t n) {
  const char* a = kivLangMan_getLocalStringUtf8(man, "Open", "Open");
  const char* b = kivLangMan_getPluralStringUtf8(man, "%d folder", n,
                                                 "%d folder", "%d folders");
  return a != 0 && b != 0 ? b : a;
}
