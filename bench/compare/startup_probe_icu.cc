// SPDX-License-Identifier: MIT
// One start-up of an ICU application to its first German string, timed from
// the start of main (ICU's libraries are loaded by then):
//   kiv_startup_probe_icu DIR   ures_open of DIR's bundle "de" (coreutils'
//                               German messages whose ids ICU takes as
//                               keys), then one ures_getStringByKey
// Prints as kiv_startup_probe does; exits 1 when the string is not the
// German one. A program of its own, so that its resident memory holds ICU's
// libraries and no other's.
#include <unicode/ures.h>

#include <cstdio>
#include <string>

#include "probe_report.h"

int main(int argc, char** argv) {
  using namespace kiv::bench;
  const long long start = probeNowNs();
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::string path = std::string(argv[1]) + "/";
  UErrorCode status = U_ZERO_ERROR;
  UResourceBundle* bundle = ures_open(path.c_str(), "de", &status);
  const UChar* s = nullptr;
  std::int32_t length = 0;
  if (U_SUCCESS(status)) {
    s = ures_getStringByKey(bundle, "write error", &length, &status);
  }
  const long long end = probeNowNs();
  printProbe(end - start, residentKiB());
  static const char16_t kGerman[] = u"Schreibfehler";
  bool ok = U_SUCCESS(status) && s != nullptr && length == 13;
  for (std::int32_t i = 0; ok && i < length; ++i) ok = s[i] == kGerman[i];
  ures_close(bundle);
  return ok ? 0 : 1;
}
