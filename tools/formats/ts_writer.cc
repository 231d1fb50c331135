// SPDX-License-Identifier: MIT
// The Qt TS writer (bilingual_writers.h).
#include <vector>

#include "base/locale_name.h"
#include "formats/bilingual.h"
#include "formats/bilingual_writers.h"
#include "formats/ts_reader.h"
#include "formats/xml_text.h"

namespace kiv::tool {
namespace {

constexpr ControlCodes kCodes = ControlCodes::kTsByte;

// The PO header's field names, in order.
std::vector<std::string> headerFields(const std::string& header) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < header.size()) {
    auto end = header.find('\n', start);
    if (end == std::string::npos) end = header.size();
    const std::string line = header.substr(start, end - start);
    const auto colon = line.find(':');
    if (colon != std::string::npos && colon != 0 && line.find(',') > colon &&
        line.find('<') > colon) {
      names.push_back(line.substr(0, colon));
    }
    start = end + 1;
  }
  return names;
}

void splitContext(const BilingualMessage& m, std::string& name,
                  std::string& comment) {
  name.clear();
  comment.clear();
  if (!m.hasContext) return;
  const auto bar = m.context.find('|');
  if (bar == std::string::npos) {
    comment = m.context;
  } else {
    name = m.context.substr(0, bar);
    comment = m.context.substr(bar + 1);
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
