// SPDX-License-Identifier: MIT
#include "po_writer.h"

#include <cstdio>
#include <stdexcept>

#include <gettext-po.h>

#include "lang_merge.h"
#include "po_plural.h"
#include "utf_text.h"

namespace kiv::tool {
namespace {

// Prints the string table of a language file as a PO catalog on standard output, through
// libgettextpo. messagesOf and headerText turn the content into UTF-8 strings, and raise when a
// text cannot be converted. writePoToStdout hands these strings to the library message by message,
// header first, while checkPoWritable runs the same conversions and drops the results, so it
// raises for the same content without printing.
void ignoreProblem(int, po_message_t, const char*, size_t, size_t, int,
                   const char*) {}
void ignoreProblem2(int, po_message_t, const char*, size_t, size_t, int,
                    const char*, po_message_t, const char*, size_t, size_t,
                    int, const char*) {}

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
  // Tested before converting, so that the error can name the field; wideToUtf8 would only say that
  // the text is not valid UTF-16.
  if (findLoneSurrogate(text) != WString::npos) {
    throw std::invalid_argument(loneSurrogateInPo(what, text));
  }
  return wideToUtf8(text);
}

// Builds the label from field and id only once a lone surrogate is found; the overload above then
// finds it again and raises.
std::string poText(const WBuffer& value, const char* field, const WBuffer& id) {
  const WString text(value.text(), value.length());
  if (findLoneSurrogate(text) == WString::npos) return wideToUtf8(text);
  return poText(value, fieldOfId(field, WString(id.text(), id.length())));
}

// The messages of the table the library loads, converted.
std::vector<Message> messagesOf(const LangFileContent& content) {
  std::vector<Message> out;
  const StringTablePart* table = loadedTable(content);
  if (table == nullptr) return out;
  const std::size_t formCount = pluralFormCount(content);
  for (const StringRecord& r : table->records) {
    if (r.id.isAbsent()) continue;
    std::string key = poText(r.id, "id", r.id);
    Message m;
    // The first U+0004 parts context from msgid: "menu", U+0004, "Open" gives context "menu" and
    // id "Open".
    auto eot = key.find('\x04');
    if (eot != std::string::npos) {
      // Kept apart from the text, since a key that starts with U+0004 has an empty context, which
      // PO tells from none.
      m.hasContext = true;
      m.context = key.substr(0, eot);
      m.id = key.substr(eot + 1);
    } else {
      m.id = key;
    }
    // An empty msgid without a context is the PO header's place.
    if (m.id.empty() && !m.hasContext) continue;
    m.isPlural = pluralPartsOf(r, formCount, m.idPlural, m.forms);
    // An absent local string leaves the text empty, which is how PO marks an untranslated message.
    if (!m.isPlural && !r.localString.isAbsent()) {
      m.text = poText(r.localString, "local string", r.id);
    }
    out.push_back(std::move(m));
  }
  return out;
}

std::string headerText(const LangFileContent& content) {
  std::string header;
  if (content.hasAppId && !content.appId.appId.isAbsent()) {
    header += "Project-Id-Version: " + poText(content.appId.appId, "application id") + "\n";
  }
  if (content.hasLang && !content.lang.tagText.isAbsent()) {
    header += "Language: " + poText(content.lang.tagText, "language tag") + "\n";
  }
  // The charset is fixed because every string put in the catalog has been converted to UTF-8.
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
  messagesOf(content);
  headerText(content);
}

void writePoToStdout(const LangFileContent& content) {
  std::vector<Message> messages = messagesOf(content);
  po_file_t file = po_file_create();
  po_message_iterator_t it = po_message_iterator(file, nullptr);
  po_message_t header = po_message_create();
  // PO keeps its header as the translation of the empty msgid.
  po_message_set_msgid(header, "");
  po_message_set_msgstr(header, headerText(content).c_str());
  // Inserting moves the iterator past the new message, so the messages follow the header in table
  // order. The file now owns the message, and po_file_free releases it.
  po_message_insert(it, header);
  for (const Message& m : messages) {
    po_message_t message = po_message_create();
    if (m.hasContext) po_message_set_msgctxt(message, m.context.c_str());
    po_message_set_msgid(message, m.id.c_str());
    if (m.isPlural) {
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
  po_message_iterator_free(it);
  const po_xerror_handler handler = {ignoreProblem, ignoreProblem2};
  // Sends out what stdio still holds, so that earlier output cannot land after a catalog written
  // past that buffer.
  std::fflush(stdout);
  po_file_write(file, "-", &handler);
  po_file_free(file);
}

}  // namespace kiv::tool
