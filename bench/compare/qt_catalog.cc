// SPDX-License-Identifier: MIT
#include "qt_catalog.h"

#include "gettext_catalog.h"

namespace kiv::bench {

std::string buildQmCatalog(const std::filesystem::path& po,
                           const std::filesystem::path& qm) {
  // The intermediate file takes its path from `qm`, so "out/app.qm" goes through "out/app.ts",
  // which stays there afterwards.
  std::filesystem::path ts = qm;
  ts.replace_extension(".ts");
  // The target language keeps the plural forms that lrelease would drop
  // from a TS file without one.
  if (!runCommand("lconvert -target-language de -i " + shellQuote(po.string()) +
                  " -o " + shellQuote(ts.string()))) {
    // Stopping here keeps lrelease from running on a missing or stale TS file.
    return "lconvert failed on " + po.string();
  }
  if (!runCommand("lrelease -silent " + shellQuote(ts.string()) + " -qm " +
                  shellQuote(qm.string()))) {
    return "lrelease failed on " + ts.string();
  }
  return {};
}

std::vector<QtQuery> qtQueries(const std::vector<std::string>& ids) {
  std::vector<QtQuery> out;
  out.reserve(ids.size());
  for (const std::string& id : ids) {
    QtQuery q;
    // Only the first '\4' splits: "menu\4Open" gives disambiguation "menu" and source "Open".
    const std::size_t eot = id.find('\4');
    if (eot == std::string::npos) {
      q.source = id;
    } else {
      q.disambiguation = id.substr(0, eot);
      q.source = id.substr(eot + 1);
      // Set even when the context is empty, so that comment() hands over "" for "\4Open" but a
      // null pointer for "Open".
      q.hasDisambiguation = true;
    }
    out.push_back(std::move(q));
  }
  return out;
}

}  // namespace kiv::bench
