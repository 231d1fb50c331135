// SPDX-License-Identifier: MIT
// The plural checks of `kivlang check`: the file's rule and the forms of
// each plural message (a record whose default string is msgid, a zero unit,
// msgid_plural).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/check_result.h"
#include "resfile/lang_file_format.h"
#include "resfile/plural_rule.h"

namespace kiv::tool {

// Which placeholders each form of a plural message must hold under a rule:
// the form the rule gives for n = 1 those of msgid, every other form those
// of msgid_plural. As msgfmt -c allows, a form the rule gives for one count
// only ("zero files", "one file") may leave placeholders out (the count),
// though it may add none; the counts 0 to 999 decide which forms those are.
class PluralPlaceholders {
 public:
  explicit PluralPlaceholders(const PluralRule& rule);
  // True when form k is the one the rule gives for n = 1.
  bool isSingular(std::size_t k) const { return k == singularForm_; }
  // True when `own`, the sorted placeholders of form k, fit: `singular`
  // and `plural` are those of msgid and msgid_plural (placeholdersOf).
  bool fits(std::size_t k, const std::vector<std::string>& own,
            const std::vector<std::string>& singular,
            const std::vector<std::string>& plural) const;

 private:
  std::uint64_t singularForm_;
  std::vector<std::uint32_t> uses_;
};

// Adds to result's findings: an error for a rule that does not parse or is
// too long to be read (the library then uses n != 1), an error for each
// translated plural message whose number of forms differs from the rule's
// nplurals, and a warning for each form whose placeholders differ from its
// msgid: msgid_plural, or msgid for the form the rule gives for n = 1. A form
// the rule gives for a single count (of 0 to 999) may leave placeholders out.
void checkPluralRecords(CheckResult& result);

}  // namespace kiv::tool
