// SPDX-License-Identifier: MIT
// XLIFF 1.2 and 2.0 writers (bilingual_writers.h).
#include <algorithm>

#include "formats/bilingual.h"
#include "formats/bilingual_writers.h"
#include "formats/xml_text.h"

namespace kiv::tool {
namespace {

// Renders messages as XLIFF 1.2 (formatXliff) and XLIFF 2.0 (formatXliff2). Both get languages,
// header and messages from bilingualOfContent and append to one string: the header unit if there
// is one, then a unit for each singular message and a group of units for each plural one. The
// helpers take an indent and ready-made attribute strings, and a null target pointer marks a unit
// as untranslated. The id attributes are running numbers; a message's own id travels in resname or
// name, where the readers look for it.
std::string contextGroup(const BilingualMessage& m, const char* indent) {
  if (!m.hasContext) return "";
  return std::string(indent) +
         "<context-group name=\"x-gettext\" purpose=\"information\">" +
         xmlElementText("context", m.context,
                        xmlAttribute("context-type", "x-gettext-msgctxt")) +
         "</context-group>\n";
}

// The target pointer settles the approved attribute, the target element and its state together;
// null leaves out all three. The strings extra and inner are inserted as they are, so they must be
// escaped already, and extra needs its leading space.
std::string unit12(const std::string& id, const std::string& extra,
                   const std::string& source, const std::string* target,
                   const std::string& inner, const char* indent) {
  std::string out = std::string(indent) + "<trans-unit" +
                    xmlAttribute("id", id) + extra +
                    (target != nullptr ? " approved=\"yes\"" : "") +
                    " xml:space=\"preserve\">\n";
  // No ControlCodes is given for source or target, so a control character such as U+001B raises
  // std::invalid_argument here, where unit2 writes a cp element.
  out += std::string(indent) + "  " + xmlElementText("source", source) + "\n";
  if (target != nullptr) {
    out += std::string(indent) + "  " +
           xmlElementText("target", *target, " state=\"translated\"") + "\n";
  }
  out += inner;
  out += std::string(indent) + "</trans-unit>\n";
  return out;
}

std::string note2(const char* category, const std::string& text,
                  const char* indent) {
  return std::string(indent) + "<notes>" +
         xmlElementText("note", text, xmlAttribute("category", category),
                        ControlCodes::kXliffCp) +
         "</notes>\n";
}

std::string unit2(const std::string& id, const std::string& extra,
                  const std::string& source, const std::string* target,
                  const std::string& inner, const char* indent) {
  const std::string in(indent);
  std::string out = in + "<unit" + xmlAttribute("id", id) + extra + ">\n";
  // XLIFF 2.0 wants a unit's notes ahead of its segments, so inner comes first, unlike in unit12.
  out += inner;
  // XLIFF 2.0 takes a segment without a state as initial, so a translated one has to say so.
  out += in + "  <segment" +
         (target != nullptr ? " state=\"translated\"" : " state=\"initial\"") +
         ">\n";
  out += in + "    " +
         xmlElementText("source", source, " xml:space=\"preserve\"",
                        ControlCodes::kXliffCp) +
         "\n";
  if (target != nullptr) {
    out += in + "    " +
           xmlElementText("target", *target, " xml:space=\"preserve\"",
                          ControlCodes::kXliffCp) +
           "\n";
  }
  out += in + "  </segment>\n" + in + "</unit>\n";
  return out;
}

}  // namespace

std::string formatXliff(const LangFileContent& content,
                        const LangFileContent* reference) {
  const BilingualSource s = bilingualOfContent(content, reference);
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<xliff version=\"1.2\" "
      "xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n";
  out += "  <file original=\"messages\" datatype=\"po\"" +
         xmlAttribute("source-language", s.sourceLanguage) +
         (s.targetLanguage.empty()
              ? std::string()
              : xmlAttribute("target-language", s.targetLanguage)) +
         ">\n    <body>\n";
  // The header, when there is one, takes number 1. A plural message uses one number for its entire
  // group.
  std::size_t next = 1;
  if (s.hasHeader) {
    // The header text is both source and target, so the unit counts as translated and a reader
    // finds the header in either.
    out +=
        unit12(std::to_string(next++), " restype=\"x-gettext-domain-header\"",
               s.header, &s.header, "", "      ");
  }
  for (const BilingualMessage& m : s.messages) {
    const std::string id = std::to_string(next++);
    const std::string resname =
        m.id.empty() ? std::string() : xmlAttribute("resname", m.id);
    if (!m.plural) {
      // A translated message must have at least one form, since front() on an empty vector is
      // undefined.
      out += unit12(id, resname, m.source,
                    m.translated ? &m.forms.front() : nullptr,
                    contextGroup(m, "        "), "      ");
      continue;
    }
    // translate-toolkit takes a plural group without approved="yes" as
    // fuzzy, whatever its units say.
    out += "      <group" + xmlAttribute("id", id) + resname +
           " restype=\"x-gettext-plurals\"" +
           (m.translated ? " approved=\"yes\"" : "") + ">\n";
    out += contextGroup(m, "        ");
    // Two units at least: the second holds the plural source, and for a
    // language of one form the first form again, since translate-toolkit
    // takes a plural message with an empty form as untranslated.
    const std::size_t units = std::max<std::size_t>(2, m.forms.size());
    for (std::size_t k = 0; k < units; ++k) {
      // For a single form, k = 1 is past the end and picks index 0 again.
      const std::string* target =
          !m.translated ? nullptr : &m.forms[k < m.forms.size() ? k : 0];
      // Message 3 with three forms gives the units 3[0], 3[1] and 3[2]; the first has the singular
      // source, the other two the plural source.
      out += unit12(id + "[" + std::to_string(k) + "]", "",
                    k == 0 ? m.source : m.sourcePlural, target, "", "        ");
    }
    out += "      </group>\n";
  }
  out += "    </body>\n  </file>\n</xliff>\n";
  return out;
}

std::string formatXliff2(const LangFileContent& content,
                         const LangFileContent* reference) {
  const BilingualSource s = bilingualOfContent(content, reference);
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<xliff version=\"2.0\" xmlns=\"urn:oasis:names:tc:xliff:document:2.0\"" +
      xmlAttribute("srcLang", s.sourceLanguage) +
      (s.targetLanguage.empty() ? std::string()
                                : xmlAttribute("trgLang", s.targetLanguage)) +
      ">\n  <file id=\"f1\">\n";
  std::size_t next = 1;
  if (s.hasHeader) {
    out += unit2("u" + std::to_string(next++), " type=\"x-gettext:header\"",
                 s.header, &s.header, "", "    ");
  }
  for (const BilingualMessage& m : s.messages) {
    const std::string id = "u" + std::to_string(next++);
    const std::string name =
        m.id.empty() ? std::string() : xmlAttribute("name", m.id);
    const std::string context =
        m.hasContext ? note2("x-gettext-msgctxt", m.context, "      ") : "";
    if (!m.plural) {
      out += unit2(id, name, m.source,
                   m.translated ? &m.forms.front() : nullptr, context, "    ");
      continue;
    }
    out += "    <group" + xmlAttribute("id", id) + name +
           " type=\"x-gettext:plurals\">\n";
    if (m.hasContext) {
      // The context goes on the group and not on its units, because Walk2 looks for a plural
      // message's context only there.
      out += note2("x-gettext-msgctxt", m.context, "      ");
    }
    const std::size_t units = std::max<std::size_t>(2, m.forms.size());
    for (std::size_t k = 0; k < units; ++k) {
      // Unlike in formatXliff, a missing second form is not filled with the first: the unit has no
      // target and the state initial. Walk2 accepts that, since a missing target marks the message
      // untranslated only in the first unit.
      const std::string* target =
          m.translated && k < m.forms.size() ? &m.forms[k] : nullptr;
      // XLIFF 2.0 ids are NMTOKENs, which allow a hyphen but not the brackets used for 1.2:
      // message u3 has the units u3-0 and u3-1.
      out += unit2(id + "-" + std::to_string(k), "",
                   k == 0 ? m.source : m.sourcePlural, target, "", "      ");
    }
    out += "    </group>\n";
  }
  out += "  </file>\n</xliff>\n";
  return out;
}

}  // namespace kiv::tool
