// SPDX-License-Identifier: MIT
#include "formats/po_reader.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>

#include "base/locale_name.h"
#include "base/tool_error.h"
#include "base/utf_text.h"
#include "formats/charset.h"
#include "formats/po_plural.h"

namespace kiv::tool {
namespace {

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Turns the file's text into UTF-16 buffers: through iconv when the file
// declares a charset other than UTF-8 or ASCII, else checked as UTF-8.
class TextDecoder {
 public:
  // Raises std::invalid_argument for a charset that is unknown or that
  // does not keep ASCII as it is.
  explicit TextDecoder(const std::string& charset) {
    if (isUtf8Compatible(charset)) return;
    converter_.emplace(charset);
    if (!keepsAscii(*converter_)) {
      throw std::invalid_argument(
          "the charset " + charset +
          " is not ASCII-compatible, which a PO file's charset must be "
          "(convert the file to UTF-8 first, with msgconv or iconv)");
    }
  }
  WBuffer operator()(const std::string& raw) {
    return utf8ToBuffer(converter_ ? converter_->toUtf8(raw) : raw);
  }

 private:
  std::optional<CharsetConverter> converter_;
};

std::string shortened(const char* msgid) {
  std::string s = msgid;
  if (s.size() > 40) s = s.substr(0, 40) + "...";
  for (char& c : s) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return s;
}

}  // namespace

PoCatalog readPoFile(const std::string& path, const std::string& shownName) {
  if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
    std::fclose(probe);
  } else {
    throw ToolError(shownName, "cannot open the file");
  }
  PoProblemLog log(path, shownName);
  PoFilePtr file = readPoWithLog(log);
  if (!file && log.errorCount() == 0) {
    throw ToolError(shownName, "cannot read the PO file");
  }
  if (log.errorCount() != 0) throw ToolError::several(log.errorLines());

  PoCatalog catalog;
  // The header text is a copy that the caller owns and frees.
  const std::unique_ptr<char, decltype(&std::free)> headerCopy(
      const_cast<char*>(po_file_domain_header(file.get(), nullptr)),
      &std::free);
  const char* header = headerCopy.get();
  PoPluralReader plurals(path, shownName, header);
  try {
    plurals.addRuleTo(catalog.content);
  } catch (const std::invalid_argument& e) {
    throw ToolError(shownName, std::string("the plural rule: ") + e.what());
  }
  const std::string charset =
      trimmed(charsetOfContentType(poHeaderField(header, "Content-Type")));
  std::optional<TextDecoder> decode;
  try {
    decode.emplace(charset);
  } catch (const std::invalid_argument& e) {
    throw ToolError(shownName, e.what());
  }

  // The header's language wins; the file's name fills in a script the
  // header leaves out, so that sr@latin.po saying "Language: sr" does not
  // pass for Serbian in Cyrillic.
  const std::string language = trimmed(poHeaderField(header, "Language"));
  const std::string fromName = localeNameOfFileName(shownName);
  const std::string nameTag =
      fromName.empty() ? std::string() : localeNameToTag(fromName);
  catalog.language = language.empty()
                         ? nameTag
                         : withScriptOf(localeNameToTag(language), nameTag);

  std::vector<std::string> errors;
  StringTablePart table;
  for (const char* const* domain = po_file_domains(file.get());
       *domain != nullptr; ++domain) {
    PoIteratorPtr it(po_message_iterator(file.get(), *domain));
    while (po_message_t message = po_next_message(it.get())) {
      if (po_message_is_obsolete(message)) continue;
      const char* msgid = po_message_msgid(message);
      const char* msgctxt = po_message_msgctxt(message);
      const bool isHeader = msgctxt == nullptr && msgid[0] == '\0';
      const bool plural = po_message_msgid_plural(message) != nullptr;
      auto convert = [&](const std::string& raw) { return (*decode)(raw); };
      try {
        StringRecord record;
        std::string key = msgid;
        if (msgctxt != nullptr) key = std::string(msgctxt) + '\x04' + key;
        record.id = (*decode)(key);
        const WString id(record.id.text(), record.id.length());
        // gettext answers the msgid itself for a fuzzy or untranslated
        // message (the header excepted, which it keeps fuzzy or not); an
        // absent local string makes the host's fallback, the msgid, apply
        // just the same.
        const bool fuzzy = po_message_is_fuzzy(message) && !isHeader;
        if (plural) {
          plurals.fill(message, record, convert);
        } else {
          record.defaultString = convert(msgid);
          const char* msgstr = po_message_msgstr(message);
          if (!fuzzy && msgstr != nullptr && msgstr[0] != '\0') {
            record.localString = convert(msgstr);
          }
        }
        if (!isHeader) {
          if (fuzzy) catalog.fuzzyIds.insert(id);
          if (plural) catalog.pluralIds.insert(id);
        }
        table.records.push_back(std::move(record));
      } catch (const std::invalid_argument& e) {
        if (errors.size() < PoProblemLog::kMaxErrors) {
          errors.push_back(shownName + ": the message \"" + shortened(msgid) +
                           "\": " + e.what());
        }
      } catch (const ToolError& e) {
        // A plural fault of the message, with its line.
        if (errors.size() < PoProblemLog::kMaxErrors) {
          errors.push_back(e.subject() + ": " + e.what());
        }
      }
    }
  }
  if (!errors.empty()) throw ToolError::several(std::move(errors));
  for (const PoProblem& p : log.problems()) {
    if (!p.error) catalog.warnings.push_back(p);
  }
  catalog.warnings.insert(catalog.warnings.end(), plurals.warnings().begin(),
                          plurals.warnings().end());
  catalog.droppedRule = plurals.droppedRule();
  catalog.content.hasLang = false;
  catalog.content.tables.push_back(std::move(table));
  return catalog;
}

}  // namespace kiv::tool
