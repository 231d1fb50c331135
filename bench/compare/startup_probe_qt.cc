// SPDX-License-Identifier: MIT
// One start-up of a Qt application to its first German string, timed from
// the start of main (Qt's libraries are loaded by then):
//   kiv_startup_probe_qt QM   QTranslator::load of coreutils' German
//                             catalog as a .qm, then one translate
// Prints as kiv_startup_probe does; exits 1 when the string is not the
// German one. A program of its own, so that its resident memory holds Qt's
// libraries and no other's.
#include <QString>
#include <QTranslator>
#include <cstdio>

#include "probe_report.h"

int main(int argc, char** argv) {
  using namespace kiv::bench;
  const long long start = probeNowNs();
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s QM\n", argv[0]);
    return 2;
  }
  QTranslator translator;
  const bool loaded = translator.load(QString::fromLocal8Bit(argv[1]));
  const QString s =
      loaded ? translator.translate("", "write error") : QString();
  const long long end = probeNowNs();
  printProbe(end - start, residentKiB());
  return s == QStringLiteral("Schreibfehler") ? 0 : 1;
}
