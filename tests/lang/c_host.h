// SPDX-License-Identifier: MIT
/* The C99 caller of c_host.c. */
#ifndef KIV_TESTS_LANG_C_HOST_H
#define KIV_TESTS_LANG_C_HOST_H

#include "kiv_lang.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Runs the exports over `directory`, which holds one language file: tag
 * "de", native name "Deutsch", string "hello" = "Hallo" / "Hello". Answers
 * the number of wrong answers (100: no manager). */
int kivCHostRun(const kivChar* directory);

#ifdef __cplusplus
}
#endif

#endif
