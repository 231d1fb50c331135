// SPDX-License-Identifier: MIT
#include "formats/po_plural.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "base/tool_error.h"
#include "base/utf_text.h"
#include "resfile/lang_file_format.h"
#include "resfile/plural_rule.h"

namespace kiv::tool {
namespace {

// The line with its leading blanks removed.
std::string trimmedStart(const std::string& line) {
  const auto at = line.find_first_not_of(" \t");
  return at == std::string::npos ? std::string() : line.substr(at);
}

bool startsWith(const std::string& s, const char* head) {
  return s.rfind(head, 0) == 0;
}

// The subject of an error at `line` (0: not known) of the file.
std::string atLine(const std::string& name, std::size_t line) {
  return line == 0 ? name : name + ":" + std::to_string(line);
}

}  // namespace

PoPluralReader::PoPluralReader(const std::string& path,
                               const std::string& shownName, const char* header)
    : path_(path), shownName_(shownName) {
  if (header == nullptr) return;
  std::unique_ptr<char, decltype(&std::free)> value(
      po_header_field(header, "Plural-Forms"), &std::free);
  if (!value) return;
  rule_ = value.get();
  // Like msgfmt, a field naming neither part (empty, as some catalogs
  // carry it) counts as no rule at all.
  if (rule_.find("plural=") == std::string::npos &&
      rule_.find("nplurals=") == std::string::npos) {
    rule_.clear();
    return;
  }
  hasRule_ = true;
  PluralRule rule;
  if (!rule.parse(rule_.data(), rule_.size())) {
    // The library would ignore such a rule; the header record keeps it.
    hasRule_ = false;
    PoProblem problem{
        false, atLine(shownName_, ruleLine()),
        "the plural rule \"" + rule_.substr(0, 200) +
            (rule_.size() > 200 ? "...\"" : "\"") +
            " does not parse (Plural-Forms: nplurals=1 to 6; "
            "plural=EXPRESSION;) or is beyond what the library evaluates (at "
            "most 256 operations, 64 levels of nesting, some 20 parentheses, "
            "constants below 2^64): \"n != 1\" applies"};
    // gettext itself answers "n != 1" for a field without "nplurals=" (or
    // "plural="); it evaluates any other, so only there does the file
    // answer otherwise than gettext.
    if (rule_.find("nplurals=") != std::string::npos &&
        rule_.find("plural=") != std::string::npos) {
      droppedRule_ = std::move(problem);
    } else {
      warnings_.push_back(std::move(problem));
    }
    return;
  }
  formCount_ = rule.formCount();
  const std::string past = pluralRulePastFormsWarning(rule);
  if (!past.empty()) {
    warnings_.push_back({false, atLine(shownName_, ruleLine()), past});
  }
}

std::string pluralRulePastFormsWarning(const PluralRule& rule) {
  std::uint64_t n = 0;
  if (!rule.findCountPastForms(&n)) return {};
  return "the plural rule gives the form index " +
         std::to_string(rule.evaluate(n)) + " for n = " + std::to_string(n) +
         ", not below its nplurals = " + std::to_string(rule.formCount()) +
         ": such counts get form 0";
}

void PoPluralReader::addRuleTo(LangFileContent& content) const {
  if (!hasRule_) return;
  content.hasPluralForms = true;
  content.pluralForms = utf8ToBuffer(rule_);
}

void PoPluralReader::fill(
    po_message_t message, StringRecord& record,
    const std::function<WBuffer(const std::string&)>& convert) {
  const std::size_t ordinal = ordinal_++;
  record.defaultString = convert(joinAtZeros(std::vector<std::string>{
      po_message_msgid(message), po_message_msgid_plural(message)}));

  std::vector<std::string> forms;
  std::size_t count = 0;
  for (const char* form; (form = po_message_msgstr_plural(
                              message, static_cast<int>(count))) != nullptr;
       ++count) {
    forms.push_back(form);
  }
  const char* first = po_message_msgstr_plural(message, 0);
  // gettext answers the msgids themselves for a fuzzy or untranslated
  // message; an absent local string makes the host's fallbacks apply.
  if (po_message_is_fuzzy(message) || first == nullptr || first[0] == '\0') {
    return;
  }
  // gettext answers msgstr[0] for a form the message lacks; so does the
  // file, holding msgstr[0] in that form's place.
  for (std::size_t k = count; k < formCount_; ++k) forms.push_back(first);
  if (count != formCount_ && warnings_.size() < PoProblemLog::kMaxErrors) {
    warnings_.push_back(
        {false, atLine(shownName_, messageLine(ordinal)),
         "the message has " + std::to_string(count) +
             " plural forms, but the plural rule has nplurals = " +
             std::to_string(formCount_) +
             (hasRule_ ? "" : " (no Plural-Forms in the header)")});
  }
  record.localString = convert(joinAtZeros(forms));
}

std::vector<std::string> PoPluralReader::fileLines() const {
  std::vector<std::string> lines;
  std::ifstream in(path_, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(std::move(line));
  }
  return lines;
}

std::size_t PoPluralReader::messageLine(std::size_t ordinal) const {
  // Keywords start their lines; continued strings start with '"', so a
  // line starting with msgid_plural is a keyword. Obsolete messages
  // ("#~") do not count.
  const std::vector<std::string> lines = fileLines();
  std::size_t msgidLine = 0;
  std::size_t seen = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = trimmedStart(lines[i]);
    if (startsWith(line, "msgid ") || startsWith(line, "msgid\"")) {
      msgidLine = i + 1;
    } else if (startsWith(line, "msgid_plural")) {
      if (seen++ == ordinal) return msgidLine != 0 ? msgidLine : i + 1;
    }
  }
  return 0;
}

std::size_t PoPluralReader::ruleLine() const {
  const std::vector<std::string> lines = fileLines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("Plural-Forms:") != std::string::npos) return i + 1;
  }
  return 0;
}

bool pluralPartsOf(const StringRecord& record, std::size_t emptyForms,
                   std::string& msgidPlural, std::vector<std::string>& forms) {
  if (record.defaultString.isAbsent()) return false;
  std::vector<std::string> msgids =
      splitAtZeros(bufferToUtf8(record.defaultString));
  if (msgids.size() < 2) return false;
  // msgid_plural is all that follows msgid, zero units included.
  msgids.erase(msgids.begin());
  msgidPlural = joinAtZeros(msgids);
  forms.clear();
  if (record.localString.isAbsent()) {
    forms.assign(emptyForms, std::string());
    return true;
  }
  forms = splitAtZeros(bufferToUtf8(record.localString));
  return true;
}

std::size_t pluralFormCount(const LangFileContent& content) {
  PluralRule rule;
  if (content.hasPluralForms && !content.pluralForms.isAbsent()) {
    rule.parse(content.pluralForms.text(), content.pluralForms.length());
  }
  return rule.formCount();
}

}  // namespace kiv::tool
