// SPDX-License-Identifier: MIT
// The Qt contender: a .qm made from a PO file by lconvert and lrelease, as a
// Qt project turns a translator's catalog into what its application loads,
// and the ids in the form an application hands to QTranslator::translate.
#pragma once

#include <QTranslator>
#include <filesystem>
#include <string>
#include <vector>

namespace kiv::bench {

// Converts `po` (UTF-8, German) to `qm`: lconvert to a TS file beside it,
// then lrelease. Answers an empty text on success, else what went wrong.
std::string buildQmCatalog(const std::filesystem::path& po,
                           const std::filesystem::path& qm);

// One id as QTranslator::translate takes it. lconvert keeps a PO context as
// the message's disambiguation (its "comment") in the empty Qt context, so
// an id "ctxt\4msgid" becomes the source "msgid" with the disambiguation
// "ctxt".
struct QtQuery {
  std::string source;
  std::string disambiguation;
  bool hasDisambiguation = false;

  const char* comment() const {
    return hasDisambiguation ? disambiguation.c_str() : nullptr;
  }
};

// The queries of UTF-8 ids, in their order.
std::vector<QtQuery> qtQueries(const std::vector<std::string>& ids);

// A translator with `qm` loaded; ok() tells whether the load worked.
class QtCatalog {
 public:
  explicit QtCatalog(const std::filesystem::path& qm)
      : ok_(translator_.load(QString::fromStdString(qm.string()))) {}

  bool ok() const { return ok_; }
  // What an application gets for the query: the translation, or a null
  // QString when the catalog lacks it.
  QString translate(const QtQuery& q) const {
    return translator_.translate("", q.source.c_str(), q.comment());
  }

 private:
  QTranslator translator_;
  bool ok_;
};

}  // namespace kiv::bench
