// SPDX-License-Identifier: MIT
#include "formats/ts_reader.h"

#include "base/tool_error.h"

namespace kiv::tool {
namespace {

// A text of the file, with Qt's <byte value="..."/> for what XML cannot
// carry.
std::string textOf(const XmlElement* e) {
  // A missing element reads as empty text, so callers can pass the result of child() without
  // testing it.
  return e ? e->text("byte", "value", true) : "";
}

// With both parts empty the result is empty too, which tsMessages takes as no context.
std::string joinedContext(const std::string& name, const std::string& comment) {
  if (name.empty()) return comment;
  if (comment.empty()) return name;
  return name + "|" + comment;
}

}  // namespace

void qtHeaderOf(const XmlElement& root, const std::string& listName,
                const std::string& valuePrefix, BilingualSource& out) {
  const XmlElement* list = root.child(listName);
  if (list == nullptr) return;
  const std::string names = list->text();
  std::string header;
  std::size_t start = 0;
  // For "Language,Plural-Forms" the first pass ends at 8 and the second at 21, the length; start
  // then becomes 22 and the loop stops. Empty names, as after a trailing comma, are skipped below.
  while (start <= names.size()) {
    auto end = names.find(',', start);
    if (end == std::string::npos) end = names.size();
    const std::string field = names.substr(start, end - start);
    start = end + 1;
    if (field.empty()) continue;
    // tsHeaderElement puts the TS prefix in front, so it is cut off and replaced by the caller's:
    // "Plural-Forms" with "po-header-" gives "po-header-plural_forms".
    const std::string element =
        valuePrefix +
        tsHeaderElement(field).substr(std::string(kTsHeaderPrefix).size());
    if (const XmlElement* value = root.child(element)) {
      header += field + ": " + value->text() + "\n";
    } else if (field == "Content-Type") {
      // lconvert's TS holds no value for it: the file is UTF-8.
      header += "Content-Type: text/plain; charset=UTF-8\n";
    }
  }
  // Set whenever the list element exists, even if no field had a value and the header is empty.
  out.hasHeader = true;
  out.header = header;
}

std::string tsHeaderElement(const std::string& field) {
  std::string name = kTsHeaderPrefix;
  for (const char c : field) {
    name += c == '-'
                ? '_'
                : (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return name;
}

BilingualSource tsMessages(const XmlElement& root,
                           const std::string& shownName) {
  // Checked here as well because readTsFile passes on the root without looking at it.
  if (root.localName() != "TS") {
    throw ToolError(
        shownName, "not a TS file (its root is <" + root.name + ">, not <TS>)");
  }
  BilingualSource out;
  if (const std::string* l = root.attribute("language")) {
    out.targetLanguage = *l;
  }
  if (const std::string* l = root.attribute("sourcelanguage")) {
    out.sourceLanguage = *l;
  }
  qtHeaderOf(root, "extra-po-headers", kTsHeaderPrefix, out);
  for (const XmlElement* context : root.children("context")) {
    const std::string name = textOf(context->child("name"));
    for (const XmlElement* message : context->children("message")) {
      const XmlElement* translation = message->child("translation");
      const std::string* type =
          translation ? translation->attribute("type") : nullptr;
      // Dropped before a message is built, so nothing of it reaches the result.
      if (type != nullptr && (*type == "obsolete" || *type == "vanished")) {
        continue;
      }
      BilingualMessage m;
      m.line = message->line;
      if (const std::string* id = message->attribute("id")) m.id = *id;
      // From here to the end of the loop body this string hides the element of the same name.
      const std::string context =
          joinedContext(name, textOf(message->child("comment")));
      m.hasContext = !context.empty();
      m.context = context;
      m.source = textOf(message->child("source"));
      const std::string* numerus = message->attribute("numerus");
      m.plural = numerus != nullptr && *numerus == "yes";
      if (m.plural) {
        const XmlElement* plural = message->child("extra-po-msgid_plural");
        // The fallback needs m.source, which is why the source is read first.
        m.sourcePlural = plural ? textOf(plural) : m.source;
        if (translation != nullptr) {
          for (const XmlElement* f : translation->children("numerusform")) {
            m.forms.push_back(textOf(f));
          }
        }
        // Only empty forms at the end are removed, and one form always stays if there was any:
        // "a", "", "" becomes "a", while "", "b" is kept so that "b" keeps its index.
        while (m.forms.size() > 1 && m.forms.back().empty()) {
          m.forms.pop_back();
        }
      } else {
        m.forms = {textOf(translation)};
      }
      // The text of an unfinished translation stays in forms; this flag alone marks it as
      // untranslated.
      m.translated =
          translation != nullptr && (type == nullptr || *type != "unfinished");
      out.messages.push_back(std::move(m));
    }
  }
  return out;
}

PoCatalog readTsFile(const std::string& path, const std::string& shownName) {
  const XmlElement root = readXmlFile(path, shownName);
  return catalogOfBilingual(tsMessages(root, shownName), path, shownName);
}

}  // namespace kiv::tool
