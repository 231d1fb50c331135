// SPDX-License-Identifier: MIT
// kivlang pseudo: a pseudo-language file made from a source's texts.
#include <stdexcept>

#include "base/tool_error.h"
#include "base/utf_text.h"
#include "check/plural_checker.h"
#include "commands/commands.h"
#include "commands/pseudo_text.h"
#include "formats/source_formats.h"
#include "output/output_target.h"
#include "resfile/lang_file_format.h"
#include "resfile/plural_rule.h"

namespace kiv::tool {
namespace {

// The texts of a stored string, split at its zero units.
std::vector<WString> partsOf(const WBuffer& buffer) {
  return splitAtZeros(WString(buffer.text(), buffer.length()));
}

// The text a pseudo string is made from: the default string, which holds
// the source language's text; the local one when there is no default; the
// id (its context stripped by pseudoLocalize) when the record has neither.
const WBuffer* sourceTextOf(const StringRecord& record) {
  if (!record.defaultString.isAbsent()) return &record.defaultString;
  if (!record.localString.isAbsent()) return &record.localString;
  if (!record.id.isAbsent()) return &record.id;
  return nullptr;
}

// The plural rule of each pseudo-language: English's for the accented
// one, Arabic's six forms for the right-to-left one, so that plural
// handling is exercised as hard as a real right-to-left language would.
const char* pluralRuleOf(PseudoStyle style) {
  return style == PseudoStyle::kAccented
             ? "nplurals=2; plural=(n != 1);"
             : "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : "
               "n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5);";
}

// An ordinary text becomes its pseudo form. A plural message's default
// string (msgid, a zero unit, msgid_plural) becomes every form of the
// pseudo-language's rule: the one the rule gives for 1 made from msgid,
// the others from msgid_plural. With `id`, each form shows it too.
WBuffer pseudoString(const WBuffer& source, PseudoStyle style,
                     const PluralRule& rule, const WString* id) {
  const std::vector<WString> parts = partsOf(source);
  auto form = [style, id](const WString& text) {
    const WString pseudo = pseudoLocalize(text, style);
    return id != nullptr ? withIdShown(pseudo, *id) : pseudo;
  };
  std::vector<WString> pseudo;
  if (parts.size() == 2) {
    const std::uint64_t singular = rule.evaluate(1);
    for (std::uint32_t k = 0; k < rule.formCount(); ++k) {
      pseudo.push_back(form(parts[k == singular ? 0 : 1]));
    }
  } else {
    for (const WString& part : parts) pseudo.push_back(form(part));
  }
  const WString out = joinAtZeros(pseudo);
  WBuffer buffer;
  buffer.assignUnits(out.data(), static_cast<std::uint32_t>(out.size()));
  return buffer;
}

WBuffer optionText(const std::string& value, const char* option) {
  try {
    return utf8ToBuffer(value);
  } catch (const std::invalid_argument& e) {
    throw ToolError(option, e.what());
  }
}

}  // namespace

int runPseudo(const PseudoOptions& options) {
  const PseudoStyle style =
      options.rtl ? PseudoStyle::kRightToLeft : PseudoStyle::kAccented;
  const LangFileContent source = readAnySource(options.source);

  LangFileContent out;
  out.hasLang = true;
  out.lang.tagText = optionText(
      options.tag ? *options.tag : (options.rtl ? "ar-xb" : "en-xa"), "--tag");
  out.lang.nativeLangName = optionText(
      options.nativeName
          ? *options.nativeName
          : (options.rtl ? "Pseudo right-to-left" : "Pseudo accented"),
      "--native");
  out.hasAppId = source.hasAppId || options.appId.has_value();
  if (options.appId) {
    out.appId.appId = optionText(*options.appId, "--app");
  } else if (source.hasAppId) {
    out.appId = source.appId;
  }
  out.hasComment = source.hasComment || options.comment.has_value();
  if (options.comment) {
    out.comment = optionText(*options.comment, "--comment");
  } else if (source.hasComment) {
    out.comment = source.comment;
  }

  const char* ruleText = pluralRuleOf(style);
  PluralRule rule;
  rule.parse(ruleText, std::char_traits<char>::length(ruleText));
  out.hasPluralForms = true;
  out.pluralForms = utf8ToBuffer(ruleText);

  StringTablePart table;
  if (const StringTablePart* loaded = loadedTable(source)) {
    table.records.reserve(loaded->records.size());
    for (const StringRecord& record : loaded->records) {
      StringRecord r = record;
      const WBuffer* text = sourceTextOf(record);
      // The empty id holds a catalog's header, which is no UI text.
      const bool isHeader = !record.id.isAbsent() && record.id.length() == 0;
      if (text != nullptr && !isHeader) {
        const WString id = record.id.isAbsent()
                               ? WString()
                               : WString(record.id.text(), record.id.length());
        r.localString =
            pseudoString(*text, style, rule,
                         options.ids && !record.id.isAbsent() ? &id : nullptr);
      }
      table.records.push_back(std::move(r));
    }
  }
  out.tables.push_back(std::move(table));

  // As build writes: a device or a FIFO is written in place, never
  // replaced by a file of its name.
  writeLangFileTo(options.output, out);
  return kExitClean;
}

}  // namespace kiv::tool
