// SPDX-License-Identifier: MIT
#include "formats/po_writer.h"

#include <gettext-po.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>

#include "base/locale_name.h"
#include "base/utf_text.h"
#include "formats/charset.h"
#include "formats/po_plural.h"
#include "formats/po_problems.h"
#include "resfile/lang_file_format.h"

namespace kiv::tool {
namespace {

// Turns language-file content into a PO catalog held in memory by libgettextpo, then has the
// library write it out. messagesOf converts the loaded table's records to UTF-8 messages and sets
// the empty-id record aside as the stored header; headerText then completes that header or makes
// one. checkPoWritable runs these same two steps and drops their results, so a string that cannot
// be converted raises there, before writePoFile touches a file. headerInUtf8 is shared with
// callers outside and changes only the charset name.
void ignoreProblem(int, po_message_t, const char*, size_t, size_t, int,
                   const char*) {}
void ignoreProblem2(int, po_message_t, const char*, size_t, size_t, int,
                    const char*, po_message_t, const char*, size_t, size_t, int,
                    const char*) {}

// One catalog entry with its strings already in UTF-8. A plural message uses idPlural and forms,
// any other uses text; text left empty becomes an empty msgstr.
struct Message {
  std::string context;
  bool hasContext = false;
  std::string id;
  std::string text;
  bool isPlural = false;
  std::string idPlural;
  std::vector<std::string> forms;
};

// `value` as UTF-8 for the PO catalog; a lone surrogate, which no PO file
// can hold, raises std::invalid_argument naming the field and the id.
std::string poText(const WBuffer& value, const std::string& what) {
  const WString text(value.text(), value.length());
  // The check comes before the conversion so that the error can name the field and show the text.
  if (findLoneSurrogate(text) != WString::npos) {
    throw std::invalid_argument(loneSurrogateInPo(what, text));
  }
  return wideToUtf8(text);
}

// Builds the longer description with the id only once a lone surrogate is found, then calls the
// other overload, which finds it again and raises. Valid strings skip that work.
std::string poText(const WBuffer& value, const char* field, const WBuffer& id) {
  const WString text(value.text(), value.length());
  if (findLoneSurrogate(text) == WString::npos) return wideToUtf8(text);
  return poText(value, fieldOfId(field, WString(id.text(), id.length())));
}

// The messages of the table the library loads, converted; the local
// string of the record with the empty id, the PO header, goes to `header`.
std::vector<Message> messagesOf(const LangFileContent& content,
                                std::optional<std::string>& header) {
  std::vector<Message> out;
  const StringTablePart* table = loadedTable(content);
  // Without a table the result is empty and `header` stays unset, so headerText makes a header of
  // its own.
  if (table == nullptr) return out;
  const std::size_t formCount = pluralFormCount(content);
  for (const StringRecord& r : table->records) {
    if (r.id.isAbsent()) continue;
    std::string key = poText(r.id, "id", r.id);
    Message m;
    // The first U+0004 splits the key: "menu", U+0004, "Open" gives context "menu" and msgid
    // "Open". A key that begins with U+0004 has an empty context, and hasContext keeps it apart
    // from the PO header.
    auto eot = key.find('\x04');
    if (eot != std::string::npos) {
      m.hasContext = true;
      m.context = key.substr(0, eot);
      m.id = key.substr(eot + 1);
    } else {
      m.id = key;
    }
    // An empty msgid without a context is the PO header.
    if (m.id.empty() && !m.hasContext) {
      // An absent local string leaves `header` as it was, so the record alone does not count as a
      // stored header.
      if (!r.localString.isAbsent()) {
        header = poText(r.localString, "local string", r.id);
      }
      continue;
    }
    // pluralPartsOf both decides whether the record is plural and fills idPlural and forms;
    // formCount comes from the whole content, so it is worked out once before the loop.
    m.isPlural = pluralPartsOf(r, formCount, m.idPlural, m.forms);
    if (!m.isPlural && !r.localString.isAbsent()) {
      m.text = poText(r.localString, "local string", r.id);
    }
    out.push_back(std::move(m));
  }
  return out;
}

std::string withField(const std::string& header, const char* field,
                      const std::string& value) {
  // The library returns a newly allocated C string, which the caller must release with free, hence
  // the deleter. On null the header comes back unchanged.
  std::unique_ptr<char, decltype(&std::free)> changed(
      po_header_set_field(header.c_str(), field, value.c_str()), &std::free);
  return changed ? std::string(changed.get()) : header;
}

}  // namespace

std::string headerInUtf8(const std::string& header) {
  const std::string type = poHeaderField(header.c_str(), "Content-Type");
  const std::string charset = charsetOfContentType(type);
  if (charset.empty() || charset == "UTF-8" || charset == "utf-8") {
    return header;
  }
  // Only the charset name is replaced, so other parameters survive. In "text/plain;
  // charset=ISO-8859-1" the name starts at 20 and is 10 long, so the text before 20 and the text
  // from 30 on are kept. The search needs the charset spelled as it is in the field.
  const auto at = type.find(charset);
  return withField(
      header, "Content-Type",
      type.substr(0, at) + "UTF-8" + type.substr(at + charset.size()));
}

namespace {

// The header to write: the stored one field for field, with the charset
// made UTF-8 (the text is written in UTF-8) and "Language:" the file's tag
// in gettext's form unless it already names that tag; without a stored
// header, one made from the file's header chunks.
std::string headerText(const LangFileContent& content,
                       const std::optional<std::string>& stored) {
  const std::string tag = content.hasLang && !content.lang.tagText.isAbsent()
                              ? poText(content.lang.tagText, "language tag")
                              : std::string();
  if (stored) {
    std::string header = headerInUtf8(*stored);
    const std::string language = poHeaderField(header.c_str(), "Language");
    // Both names are brought to tag form before comparing, so a header that already names the
    // language keeps its own spelling. An empty tag leaves the field alone.
    if (!tag.empty() && localeNameToTag(language) != localeNameToTag(tag)) {
      header = withField(header, "Language", tagToLocaleName(tag));
    }
    return header;
  }
  // Each optional field is added only when its chunk is present. Every line ends in a newline,
  // which separates the fields of a PO header.
  std::string header;
  if (content.hasAppId && !content.appId.appId.isAbsent()) {
    header +=
        "Project-Id-Version: " + poText(content.appId.appId, "application id") +
        "\n";
  }
  if (!tag.empty()) header += "Language: " + tagToLocaleName(tag) + "\n";
  header +=
      "MIME-Version: 1.0\n"
      "Content-Type: text/plain; charset=UTF-8\n"
      "Content-Transfer-Encoding: 8bit\n";
  if (content.hasPluralForms && !content.pluralForms.isAbsent()) {
    header += "Plural-Forms: " + bufferToUtf8(content.pluralForms) + "\n";
  }
  return header;
}

}  // namespace

void checkPoWritable(const LangFileContent& content) {
  std::optional<std::string> stored;
  messagesOf(content, stored);
  headerText(content, stored);
}

// Relies on content that checkPoWritable accepts, because the conversions run again here and can
// raise.
void writePoFile(const LangFileContent& content, const std::string& path) {
  std::optional<std::string> stored;
  std::vector<Message> messages = messagesOf(content, stored);
  po_file_t file = po_file_create();
  po_message_iterator_t it = po_message_iterator(file, nullptr);
  po_message_t header = po_message_create();
  po_message_set_msgid(header, "");
  po_message_set_msgstr(header, headerText(content, stored).c_str());
  // The header goes in first, and each insertion puts its message after the previous one, so the
  // catalog keeps the order of the records.
  po_message_insert(it, header);
  for (const Message& m : messages) {
    po_message_t message = po_message_create();
    if (m.hasContext) po_message_set_msgctxt(message, m.context.c_str());
    po_message_set_msgid(message, m.id.c_str());
    if (m.isPlural) {
      // The plural msgid must be set before the forms: the library takes msgstr[k] only for a
      // message that has one.
      po_message_set_msgid_plural(message, m.idPlural.c_str());
      for (std::size_t k = 0; k < m.forms.size(); ++k) {
        po_message_set_msgstr_plural(message, static_cast<int>(k),
                                     m.forms[k].c_str());
      }
    } else {
      po_message_set_msgstr(message, m.text.c_str());
    }
    po_message_insert(it, message);
  }
  // The iterator refers to the file's messages, so it is released before the file, which owns the
  // inserted messages and frees them.
  po_message_iterator_free(it);
  const po_xerror_handler handler = {ignoreProblem, ignoreProblem2};
  po_file_write(file, path.c_str(), &handler);
  po_file_free(file);
}

}  // namespace kiv::tool
