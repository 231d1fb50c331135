// SPDX-License-Identifier: MIT
// The Qt TS writer (bilingual_writers.h).
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "base/locale_name.h"
#include "formats/bilingual.h"
#include "formats/bilingual_writers.h"
#include "formats/ts_reader.h"
#include "formats/xml_text.h"

namespace kiv::tool {
namespace {

constexpr ControlCodes kCodes = ControlCodes::kTsByte;

// True when `name` makes an XML element name after "extra-po-header-" and
// back: ASCII letters, digits, "-" and "." (an "_" would come back as "-").
bool isTsFieldName(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && !(c >= '0' && c <= '9') && c != '-' && c != '.') {
      return false;
    }
  }
  return true;
}

// The PO header's field names, in order, each once: lconvert's elements
// hold a field's first value under a name of these characters, so a line
// that is no such field is not kept (the other formats keep the header
// whole).
std::vector<std::string> headerFields(const std::string& header) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < header.size()) {
    auto end = header.find('\n', start);
    if (end == std::string::npos) end = header.size();
    const std::string line = header.substr(start, end - start);
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
      const std::string name = line.substr(0, colon);
      if (isTsFieldName(name) &&
          std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
      }
    }
    start = end + 1;
  }
  return names;
}

// A context "Name|comment" goes back to a context name and a comment, as a
// Qt source has them; any other context is the comment alone (the reader
// joins them back the same way, so every context comes back as it was).
void splitContext(const BilingualMessage& m, std::string& name,
                  std::string& comment) {
  name.clear();
  comment.clear();
  if (!m.hasContext) return;
  const auto bar = m.context.find('|');
  if (bar != std::string::npos && bar != 0 && bar + 1 != m.context.size()) {
    name = m.context.substr(0, bar);
    comment = m.context.substr(bar + 1);
  } else {
    comment = m.context;
  }
}

}  // namespace

std::string formatTs(const LangFileContent& content,
                     const LangFileContent* reference) {
  const BilingualSource s = bilingualOfContent(content, reference);
  std::string out =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS "
      "version=\"2.1\"";
  if (!s.targetLanguage.empty()) {
    out += xmlAttribute("language", tagToLocaleName(s.targetLanguage));
  }
  out +=
      xmlAttribute("sourcelanguage", tagToLocaleName(s.sourceLanguage)) + ">\n";
  if (s.hasHeader) {
    std::string list;
    for (const std::string& field : headerFields(s.header)) {
      // lconvert writes no Content-Type element (and ignores one: it
      // writes UTF-8); the reader keeps it, so that the header comes back.
      out +=
          "    " +
          xmlElementText(tsHeaderElement(field), headerField(s.header, field)) +
          "\n";
      list += (list.empty() ? "" : ",") + field;
    }
    out += "    " + xmlElementText("extra-po-headers", list) + "\n";
  }
  // A <context> for each run of messages of one context name, so that the
  // messages keep their order.
  bool open = false;
  std::string current;
  for (const BilingualMessage& m : s.messages) {
    // An empty context name and comment read as no context at all, which
    // would give the message another id.
    if (m.hasContext && m.context.empty()) {
      throw std::invalid_argument(
          "a message has an empty context, which TS cannot tell from none "
          "(--format xliff and xliff2 carry it)");
    }
    std::string name, comment;
    splitContext(m, name, comment);
    if (!open || name != current) {
      if (open) out += "</context>\n";
      out += "<context>\n    " + xmlElementText("name", name) + "\n";
      open = true;
      current = name;
    }
    std::string& body = out;
    body += "    <message";
    if (!m.id.empty()) body += xmlAttribute("id", m.id);
    if (m.plural) body += " numerus=\"yes\"";
    body +=
        ">\n        " + xmlElementText("source", m.source, "", kCodes) + "\n";
    if (!comment.empty() || (m.hasContext && name.empty())) {
      body +=
          "        " + xmlElementText("comment", comment, "", kCodes) + "\n";
    }
    const std::string type = m.translated ? "" : " type=\"unfinished\"";
    if (m.plural) {
      body += "        <translation" + type + ">\n";
      for (const std::string& form : m.forms) {
        body += "            " +
                xmlElementText("numerusform", m.translated ? form : "", "",
                               kCodes) +
                "\n";
      }
      body += "        </translation>\n";
      body +=
          "        " +
          xmlElementText("extra-po-msgid_plural", m.sourcePlural, "", kCodes) +
          "\n";
    } else {
      body += "        " +
              xmlElementText("translation", m.translated ? m.forms.front() : "",
                             type, kCodes) +
              "\n";
    }
    body += "    </message>\n";
  }
  if (open) out += "</context>\n";
  out += "</TS>\n";
  return out;
}

}  // namespace kiv::tool
