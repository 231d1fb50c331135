// SPDX-License-Identifier: MIT
// The plural side of reading a PO catalog: the header's Plural-Forms rule
// and the forms of each plural message, checked as `msgfmt -c` checks them.
#pragma once

#include <gettext-po.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formats/po_problems.h"
#include "resfile/lang_file_content.h"
#include "resfile/plural_rule.h"

namespace kiv::tool {

class PoPluralReader {
 public:
  // `header` is the PO header entry's text (null when the file has none);
  // `path` is read again for line numbers, `shownName` names the file in
  // its warnings. A Plural-Forms rule the library's PluralRule does not
  // take (a syntax error, nplurals outside 1 to 6, beyond its limits of
  // depth, length or constants, where gettext may still evaluate it) is a
  // warning, droppedRule() where gettext would use it (the library then
  // uses "n != 1"); such a rule goes into no "plfm" chunk (the header
  // record keeps it).
  PoPluralReader(const std::string& path, const std::string& shownName,
                 const char* header);

  // The warnings so far, each "shownName:LINE".
  const std::vector<PoProblem>& warnings() const { return warnings_; }

  // The warning for a Plural-Forms rule that gettext evaluates (it has
  // "nplurals=" and "plural=") but the library cannot use, so that the
  // file goes without it; empty when the rule is usable or absent. A rule
  // gettext does not read either is one of warnings().
  const std::optional<PoProblem>& droppedRule() const { return droppedRule_; }

  // Puts the rule into `content` ("plfm") when the header has one.
  void addRuleTo(LangFileContent& content) const;

  // Fills a record from a plural message: the default string is msgid, a
  // zero unit, msgid_plural; the local string every msgstr[k] in order,
  // each followed by a zero unit but the last, or absent for a fuzzy or
  // untranslated (empty msgstr[0]) message. `convert` turns the file's text
  // into a record's (its charset, its c-format macros) and may raise
  // std::invalid_argument. A translated message without exactly nplurals
  // forms (2 without a rule) is a warning; a form it lacks holds msgstr[0],
  // which is what gettext answers for it, and extra forms are kept.
  // REQUIRES: po_message_msgid_plural(message) is not null; messages come in
  // file order.
  void fill(po_message_t message, StringRecord& record,
            const std::function<WBuffer(const std::string&)>& convert);

 private:
  // The number of the line (from 1) of the `ordinal`-th plural message's
  // msgid, or 0 when the file cannot be read again.
  std::size_t messageLine(std::size_t ordinal) const;
  // The line of the header's Plural-Forms field, or 0.
  std::size_t ruleLine() const;
  std::vector<std::string> fileLines() const;

  std::string path_;
  std::string shownName_;
  bool hasRule_ = false;
  std::string rule_;
  std::size_t formCount_ = 2;
  std::size_t ordinal_ = 0;
  std::vector<PoProblem> warnings_;
  std::optional<PoProblem> droppedRule_;
};

// The plural side of a record for writing PO: true when the default string
// holds msgid, a zero unit and msgid_plural; then `msgidPlural` is the part
// after the zero unit and `forms` the local string's forms (split at its
// zero units), or `emptyForms` empty ones when it is absent.
// Raises std::invalid_argument for text that is not valid UTF-16.
bool pluralPartsOf(const StringRecord& record, std::size_t emptyForms,
                   std::string& msgidPlural, std::vector<std::string>& forms);

// The warning for a rule that gives some count an index at or past its own
// nplurals (a lookup answers form 0 there, as gettext does), naming the
// first such count found (PluralRule::findCountPastForms); empty for a rule
// that never does. `build` and `check` both give it.
std::string pluralRulePastFormsWarning(const PluralRule& rule);

// The number of forms of content's plural rule (2 without one, or when it
// does not parse).
std::size_t pluralFormCount(const LangFileContent& content);

}  // namespace kiv::tool
