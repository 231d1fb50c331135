// SPDX-License-Identifier: MIT
#include "formats/bilingual.h"

#include <map>
#include <stdexcept>

#include "base/locale_name.h"
#include "base/tool_error.h"
#include "base/utf_text.h"
#include "formats/po_plural.h"
#include "formats/po_problems.h"
#include "formats/po_writer.h"
#include "resfile/lang_file_format.h"

namespace kiv::tool {
namespace {

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  // Text of whitespace alone ends here; past this line both searches find a character, so the
  // length is at least one.
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Puts a zero unit between forms and none after the last: "a" and "b" give the three bytes a, 0,
// b, so the parts of the result can be counted back as forms.
std::string joinedForms(const std::vector<std::string>& forms) {
  std::string all;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    if (i != 0) all += '\0';
    all += forms[i];
  }
  return all;
}

std::string atLine(const std::string& name, std::size_t line) {
  return line == 0 ? name : name + ":" + std::to_string(line);
}

// The text of a present buffer, or "" for an absent one.
std::string textOf(const WBuffer& buffer) {
  return buffer.isAbsent() ? std::string() : bufferToUtf8(buffer);
}

std::string tagOf(const LangFileContent& content) {
  if (!content.hasLang || content.lang.tagText.isAbsent()) return {};
  return bufferToUtf8(content.lang.tagText);
}

}  // namespace

std::string headerField(const std::string& header, const std::string& name) {
  std::size_t start = 0;
  while (start < header.size()) {
    auto end = header.find('\n', start);
    if (end == std::string::npos) end = header.size();
    const std::string line = header.substr(start, end - start);
    // The colon must follow the name directly, so "Language" does not match a "Language-Team:"
    // line. The size test comes first because it makes line[name.size()] a valid index. The first
    // matching line wins, and case counts.
    if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
        line[name.size()] == ':') {
      return trimmed(line.substr(name.size() + 1));
    }
    start = end + 1;
  }
  return {};
}

// Turns messages into string-table records, the reverse of bilingualOfContent. A refused message
// adds an error and the loop goes on; the errors are raised together at the end, so a returned
// catalog has no message refused. Warnings do not stop it. The source is taken by value because
// the loop edits its forms in place.
PoCatalog catalogOfBilingual(BilingualSource source, const std::string& path,
                             const std::string& shownName) {
  PoCatalog catalog;
  const std::string target = trimmed(source.targetLanguage);
  const std::string declared =
      source.hasHeader ? headerField(source.header, "Language") : "";
  // The source's own target language wins over the header's Language field, and that over the file
  // name. When all three are empty, catalog.language stays as it was constructed.
  if (!target.empty()) {
    catalog.language = localeNameToTag(target);
  } else if (!declared.empty()) {
    catalog.language = localeNameToTag(declared);
  } else {
    const std::string fromName = localeNameOfFileName(shownName);
    if (!fromName.empty()) catalog.language = localeNameToTag(fromName);
  }

  const PoPluralReader plurals(
      path, shownName, source.hasHeader ? source.header.c_str() : nullptr);
  // The rule must be in the content before pluralFormCount reads it there; the count then decides
  // how plural forms are trimmed or filled up below.
  plurals.addRuleTo(catalog.content);
  const std::size_t formCount = pluralFormCount(catalog.content);
  catalog.warnings = plurals.warnings();

  StringTablePart table;
  std::vector<std::string> errors;
  std::map<std::string, std::size_t> seen;
  // The header becomes the first record, under the empty id with its text as local string, which
  // is where bilingualOfContent looks for it.
  if (source.hasHeader) {
    StringRecord header;
    header.id = utf8ToBuffer("");
    header.defaultString = utf8ToBuffer("");
    header.localString = utf8ToBuffer(headerInUtf8(source.header));
    table.records.push_back(std::move(header));
    seen.emplace("", 0);
  }
  for (BilingualMessage& m : source.messages) {
    try {
      const std::string& named = m.id.empty() ? m.source : m.id;
      // U+0004 separates a context from the text in an id: inside either it
      // would make another message's id. A zero unit in a default string
      // parts msgid from msgid_plural: inside a source it would make a
      // plural message of a plain one.
      const bool zero = m.context.find('\0') != std::string::npos ||
                        m.source.find('\0') != std::string::npos ||
                        m.sourcePlural.find('\0') != std::string::npos;
      if (zero || named.find('\x04') != std::string::npos ||
          m.context.find('\x04') != std::string::npos) {
        if (errors.size() < PoProblemLog::kMaxErrors) {
          errors.push_back(
              atLine(shownName, m.line) +
              (zero ? ": the message's source holds U+0000, which parts "
                      "a plural message's sources"
                    : ": the message's text or context holds U+0004, which "
                      "separates a context from its text"));
        }
        continue;
      }
      // Context "menu" and text "Open" give "menu", U+0004, "Open". hasContext is asked rather
      // than whether the context is empty, so an empty context still makes another id than none.
      const std::string key = m.hasContext ? m.context + '\x04' + named : named;
      if (key.empty()) continue;  // nothing a host could ask for
      // emplace leaves an earlier entry alone, so a third message of one id is also reported
      // against the first one's line.
      const auto [where, fresh] = seen.emplace(key, m.line);
      if (!fresh) {
        if (errors.size() < PoProblemLog::kMaxErrors) {
          errors.push_back(
              atLine(shownName, m.line) + ": a second message of the id \"" +
              displayText(utf8ToWide(key)) + "\" (the first at " +
              (where->second == 0 ? std::string("an earlier one")
                                  : "line " + std::to_string(where->second)) +
              ")");
        }
        continue;
      }
      StringRecord record;
      record.id = utf8ToBuffer(key);
      const WString id(record.id.text(), record.id.length());
      bool hasText = false;
      for (const std::string& f : m.forms) hasText = hasText || !f.empty();
      // A message marked translated whose forms are all empty counts as untranslated: its
      // localString is left unset.
      const bool translated = m.translated && hasText;
      if (m.plural) {
        record.defaultString = utf8ToBuffer(m.source + '\0' + m.sourcePlural);
        if (translated) {
          // Forms past the rule's count that are empty or repeat the first
          // are a writer's filler (translate-toolkit wants two forms even
          // for a language of one); a host never reaches them.
          while (m.forms.size() > formCount && m.forms.size() > 1 &&
                 (m.forms.back().empty() || m.forms.back() == m.forms[0])) {
            // Under a rule of one form, "a", "a" becomes "a". A last form that is neither empty
            // nor equal to the first ends the loop, and the surplus forms stay.
            m.forms.pop_back();
          }
          if (m.forms.size() < formCount) {
            catalog.warnings.push_back(
                {false, atLine(shownName, m.line),
                 "the plural message \"" + m.source.substr(0, 40) + "\" has " +
                     std::to_string(m.forms.size()) + " forms, the rule " +
                     std::to_string(formCount) +
                     ": the first stands for the missing ones"});
            // With a rule of three forms, "a", "b" becomes "a", "b", "a". The warning is built
            // before this because it reports the number of forms found.
            m.forms.resize(formCount, m.forms.front());
          }
          record.localString = utf8ToBuffer(joinedForms(m.forms));
        }
        catalog.pluralIds.insert(id);
      } else {
        record.defaultString = utf8ToBuffer(m.source);
        if (translated) record.localString = utf8ToBuffer(joinedForms(m.forms));
      }
      // As for a fuzzy PO entry: kept, its translation left out.
      if (!translated && hasText) catalog.fuzzyIds.insert(id);
      table.records.push_back(std::move(record));
    } catch (const std::invalid_argument& e) {
      if (errors.size() < PoProblemLog::kMaxErrors) {
        errors.push_back(atLine(shownName, m.line) + ": " + e.what());
      }
    }
  }
  // Checked only after the whole loop, so that one run reports several bad messages.
  if (!errors.empty()) throw ToolError::several(std::move(errors));
  catalog.content.hasLang = false;
  catalog.content.tables.push_back(std::move(table));
  return catalog;
}

// Rebuilds messages from the loaded string table. A message's source is the reference's
// translation where there is one, else the record's default string, else, for a plain message, the
// id's text. The reference may be null.
BilingualSource bilingualOfContent(const LangFileContent& content,
                                   const LangFileContent* reference) {
  BilingualSource out;
  out.targetLanguage = tagOf(content);
  out.sourceLanguage = reference != nullptr ? tagOf(*reference) : "";
  if (out.sourceLanguage.empty()) out.sourceLanguage = "en";

  std::map<WString, const StringRecord*> referenced;
  if (reference != nullptr) {
    if (const StringTablePart* t = loadedTable(*reference)) {
      for (const StringRecord& r : t->records) {
        if (r.id.isAbsent()) continue;
        referenced.emplace(WString(r.id.text(), r.id.length()), &r);
      }
    }
  }
  const std::size_t formCount = pluralFormCount(content);
  const StringTablePart* table = loadedTable(content);
  if (table == nullptr) return out;
  for (const StringRecord& r : table->records) {
    if (r.id.isAbsent()) continue;
    const std::string key = bufferToUtf8(r.id);
    // The empty id yields the header, not a message; the first such record with a local string is
    // taken.
    if (key.empty()) {
      if (!r.localString.isAbsent() && !out.hasHeader) {
        out.hasHeader = true;
        out.header = headerInUtf8(bufferToUtf8(r.localString));
      }
      continue;
    }
    BilingualMessage m;
    // The first U+0004 splits the id, so "menu", U+0004, "Open" gives context "menu" and text
    // "Open".
    const auto eot = key.find('\x04');
    const std::string afterContext =
        eot == std::string::npos ? key : key.substr(eot + 1);
    if (eot != std::string::npos) {
      m.hasContext = true;
      m.context = key.substr(0, eot);
    }
    std::string msgidPlural;
    std::vector<std::string> forms;
    m.plural = pluralPartsOf(r, formCount, msgidPlural, forms);
    const std::string defaults = textOf(r.defaultString);
    if (m.plural) {
      m.source = defaults.substr(0, defaults.find('\0'));
      m.sourcePlural = msgidPlural;
      m.forms = std::move(forms);
    } else {
      m.source = r.defaultString.isAbsent() ? afterContext : defaults;
      if (!r.localString.isAbsent()) m.forms = {bufferToUtf8(r.localString)};
    }
    m.translated = !r.localString.isAbsent();
    // An untranslated message still gets its empty forms, one for each form of the rule or a
    // single one for a plain message.
    if (!m.translated) m.forms.assign(m.plural ? formCount : 1, "");
    const auto ref = referenced.find(WString(r.id.text(), r.id.length()));
    if (ref != referenced.end() && !ref->second->localString.isAbsent()) {
      const std::string text = bufferToUtf8(ref->second->localString);
      if (m.plural) {
        // The reference's first two forms are the singular and plural
        // sources (its language has one form: that one for both).
        const auto zero = text.find('\0');
        m.source = text.substr(0, zero);
        if (zero == std::string::npos) {
          m.sourcePlural = m.source;
        } else {
          const auto next = text.find('\0', zero + 1);
          // For "a", 0, "b", 0, "c", zero is 1 and next is 3, giving one byte, "b". Without a
          // second zero unit next is npos, and substr cuts the oversized length at the end of the
          // text.
          m.sourcePlural = text.substr(zero + 1, next - zero - 1);
        }
      } else {
        m.source = text;
      }
    }
    // The id goes with the message when the source does not make it (a
    // file built from JSON, or a source taken from the reference).
    if (m.source != afterContext) m.id = afterContext;
    out.messages.push_back(std::move(m));
  }
  return out;
}

}  // namespace kiv::tool
