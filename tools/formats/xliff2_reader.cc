// SPDX-License-Identifier: MIT
// XLIFF 2.x documents (xliff_reader.h describes what is read).
#include "base/tool_error.h"
#include "formats/xliff_reader.h"

namespace kiv::tool {
namespace {

// Turns the element tree of an XLIFF 2.x document into a BilingualSource. xliff2Messages takes the
// languages from the root and hands each file element to a Walk2, which descends through groups
// and appends messages in document order to the one output it holds by reference. Plain units and
// plural groups become messages, while the header unit fills the header fields instead. Both kinds
// of message get their text from unitText, which joins a unit's parts, and their context from
// noteOf.
constexpr const char* kContextCategory = "x-gettext-msgctxt";

// A text of the file, with <cp hex="..."/> for what XML cannot carry.
std::string textOf(const XmlElement* e) {
  return e ? e->text("cp", "hex") : "";
}

// The first note of the category wins. Without one, text is left as it was, so the return value is
// what tells an empty context from none.
bool noteOf(const XmlElement& e, const char* category, std::string& text) {
  const XmlElement* notes = e.child("notes");
  if (notes == nullptr) return false;
  for (const XmlElement* note : notes->children("note")) {
    const std::string* c = note->attribute("category");
    if (c != nullptr && *c == category) {
      text = textOf(note);
      return true;
    }
  }
  return false;
}

// A unit's source and target: its segments and ignorables in order.
struct UnitText {
  std::string source;
  std::string target;
  // Set by a target on any part. An empty target string does not show that there was none, and
  // ignorables may fill the string without one.
  bool hasTarget = false;
  bool translated = true;
};

UnitText unitText(const XmlElement& unit) {
  UnitText t;
  bool anySegment = false;
  for (const XmlNode& node : unit.content) {
    if (!node.element) continue;
    const XmlElement& part = *node.element;
    const std::string name = part.localName();
    if (name != "segment" && name != "ignorable") continue;
    t.source += textOf(part.child("source"));
    const XmlElement* target = part.child("target");
    if (target != nullptr) {
      t.hasTarget = true;
      t.target += textOf(target);
    } else if (name == "ignorable") {
      // An ignorable's text stands in the target as in the source.
      t.target += textOf(part.child("source"));
    }
    if (name == "segment") {
      anySegment = true;
      const std::string* state = part.attribute("state");
      // One such segment clears the flag for the entire unit: states final and initial together
      // give false.
      if (target == nullptr || (state != nullptr && *state == "initial")) {
        t.translated = false;
      }
    }
  }
  // A unit made of ignorables alone has nothing that was translated.
  if (!anySegment) t.translated = false;
  return t;
}

class Walk2 {
 public:
  explicit Walk2(BilingualSource& out) : out_(out) {}

  void container(const XmlElement& e) {
    for (const XmlNode& node : e.content) {
      if (!node.element) continue;
      const XmlElement& child = *node.element;
      const std::string name = child.localName();
      const std::string* type = child.attribute("type");
      if (name == "unit") {
        if (type != nullptr && *type == "x-gettext:header") {
          const UnitText t = unitText(child);
          out_.hasHeader = true;
          out_.header = t.hasTarget ? t.target : t.source;
        } else {
          unit(child);
        }
      } else if (name == "group") {
        if (type != nullptr && *type == "x-gettext:plurals") {
          pluralGroup(child);
        } else {
          // Other groups only nest; their units are read as if they stood here.
          container(child);
        }
      }
    }
  }

 private:
  void unit(const XmlElement& u) {
    BilingualMessage m;
    m.line = u.line;
    if (const std::string* n = u.attribute("name")) m.id = *n;
    m.hasContext = noteOf(u, kContextCategory, m.context);
    const UnitText t = unitText(u);
    m.source = t.source;
    m.forms = {t.target};
    m.translated = t.translated && t.hasTarget;
    out_.messages.push_back(std::move(m));
  }

  void pluralGroup(const XmlElement& g) {
    // Only direct unit children count as forms, and a group without them adds no message.
    const auto units = g.children("unit");
    if (units.empty()) return;
    BilingualMessage m;
    m.line = g.line;
    m.plural = true;
    m.translated = true;
    if (const std::string* n = g.attribute("name")) m.id = *n;
    m.hasContext = noteOf(g, kContextCategory, m.context);
    for (std::size_t i = 0; i < units.size(); ++i) {
      const UnitText t = unitText(*units[i]);
      if (i == 0) m.source = t.source;
      if (i == 1) m.sourcePlural = t.source;
      // Pushed even without a target, so that form k stays at index k. A one-form message from
      // formatXliff2 arrives as two units, giving the forms "Datei" and "", and the trimming below
      // leaves "Datei".
      m.forms.push_back(t.target);
      // A later unit without a target only holds the plural source.
      if (t.hasTarget ? !t.translated : i == 0) m.translated = false;
    }
    // With no second unit to hold it, the plural source falls back to the singular.
    if (units.size() == 1) m.sourcePlural = m.source;
    while (m.forms.size() > 1 && m.forms.back().empty()) m.forms.pop_back();
    out_.messages.push_back(std::move(m));
  }

  BilingualSource& out_;
};

}  // namespace

BilingualSource xliff2Messages(const XmlElement& root,
                               const std::string& shownName) {
  BilingualSource out;
  if (const std::string* s = root.attribute("srcLang")) out.sourceLanguage = *s;
  if (const std::string* t = root.attribute("trgLang")) out.targetLanguage = *t;
  Walk2 walk(out);
  bool anyFile = false;
  // Messages of several files end up in one list.
  for (const XmlElement* file : root.children("file")) {
    anyFile = true;
    walk.container(*file);
  }
  if (!anyFile) throw ToolError(shownName, "the XLIFF document has no <file>");
  return out;
}

}  // namespace kiv::tool
