// SPDX-License-Identifier: MIT
#include "check/plural_checker.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/utf_text.h"
#include "check/placeholders.h"
#include "formats/po_plural.h"
#include "resfile/plural_rule.h"

namespace kiv::tool {
namespace {

// Checks the plural rule first, then the forms of each translated plural message under it. A rule
// that is rejected or too long adds an error but does not end the run, so the records are still
// examined. The rule is sampled once to learn which form serves n = 1 and which serve a single
// count, and every form's placeholders are then judged against that table.
std::string quoted(const WString& id) {
  try {
    std::string text = wideToUtf8(id);
    for (char& c : text) {
      // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there
      // and would be replaced along with the control characters.
      if (static_cast<unsigned char>(c) < 0x20) c = '?';
    }
    return "\"" + text + "\"";
  } catch (const std::invalid_argument&) {
    return "(an id that is not valid UTF-16)";
  }
}

std::string list(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& p : v) s += (s.empty() ? "" : " ") + p;
  return s.empty() ? std::string("none") : s;
}

}  // namespace

// Tallies how many of the sampled counts select each form. With n != 1, form 1 gets 999 counts and
// form 0 only n = 1, so uses_ begins 1, 999 and form 0 alone may omit placeholders. A form number
// past the table is not counted.
PluralPlaceholders::PluralPlaceholders(const PluralRule& rule)
    : singularForm_(rule.evaluate(1)), uses_(PluralRule::kMaxForms, 0) {
  for (std::uint64_t n = 0; n < 1000; ++n) {
    const std::uint64_t k = rule.evaluate(n);
    if (k < uses_.size()) ++uses_[k];
  }
}

// An exact match always fits; a form with a tally of one may also hold a subset, which
// std::includes finds only because both lists are sorted. Positions still count: against "%d files
// in %s", read as "%1$d" and "%2$s", the form "One file in %s" gives "%1$s" and fails, while "One
// file in %2$s" fits.
bool PluralPlaceholders::fits(std::size_t k,
                              const std::vector<std::string>& own,
                              const std::vector<std::string>& singular,
                              const std::vector<std::string>& plural) const {
  const std::vector<std::string>& expected = isSingular(k) ? singular : plural;
  if (own == expected) return true;
  const bool oneCount = k < uses_.size() && uses_[k] == 1;
  return oneCount && std::includes(expected.begin(), expected.end(),
                                   own.begin(), own.end());
}

void checkPluralRecords(CheckResult& result) {
  PluralRule rule;
  if (result.hasPluralRule &&
      !rule.parse(result.pluralRule.data(), result.pluralRule.size())) {
    std::string text;
    try {
      text = wideToUtf8(result.pluralRule.substr(0, 200));
    } catch (const std::invalid_argument&) {
      text = "(not valid UTF-16)";
    }
    result.add(Finding::Kind::kError, result.pluralRuleOffset,
               "the plural rule \"" + text +
                   "\" does not parse; the library uses n != 1 with two forms");
  }
  if (result.pluralRuleTooLong) {
    result.add(Finding::Kind::kError, result.pluralRuleOffset,
               "the plural rule is longer than " +
                   std::to_string(PluralRule::kMaxTextLength) +
                   " units; the library uses n != 1 with two forms");
  }
  if (result.hasPluralRule) {
    std::string past = pluralRulePastFormsWarning(rule);
    if (!past.empty()) {
      result.add(Finding::Kind::kWarning, result.pluralRuleOffset,
                 std::move(past));
    }
  }
  // Must follow the parse above, since the constructor evaluates the rule at once.
  const PluralPlaceholders placeholders(rule);
  for (std::size_t i = 0; i < result.loadedRecords.size(); ++i) {
    const CheckedRecord r = result.loadedRecords[i];
    if (!r.hasId || !r.hasLocal || !r.hasDefault ||
        !isPluralDefault(r.defaultString)) {
      continue;
    }
    const std::vector<WString> ids = splitAtZeros(r.defaultString);
    const std::vector<WString> forms = splitAtZeros(r.local);
    // A wrong number of forms does not skip the record: the forms that are there still get their
    // placeholders compared below.
    if (forms.size() != rule.formCount()) {
      result.add(Finding::Kind::kError, r.offset,
                 "the plural message " + quoted(r.id) + " has " +
                     std::to_string(forms.size()) +
                     " forms, but the plural rule has nplurals = " +
                     std::to_string(rule.formCount()));
    }
    const std::vector<std::string> singular = placeholdersOf(ids.front());
    const std::vector<std::string> plural = placeholdersOf(ids.back());
    for (std::size_t k = 0; k < forms.size(); ++k) {
      const bool isSingular = placeholders.isSingular(k);
      const std::vector<std::string>& expected = isSingular ? singular : plural;
      const std::vector<std::string> own = placeholdersOf(forms[k]);
      if (!placeholders.fits(k, own, singular, plural)) {
        result.add(Finding::Kind::kWarning, r.offset,
                   "the placeholders of form " + std::to_string(k) + " of " +
                       quoted(r.id) + " differ: the form has " + list(own) +
                       ", " + (isSingular ? "msgid" : "msgid_plural") +
                       " has " + list(expected));
      }
    }
  }
}

}  // namespace kiv::tool
