// SPDX-License-Identifier: MIT
#include "formats/xliff_reader.h"

#include "base/tool_error.h"
#include "formats/ts_reader.h"

namespace kiv::tool {
namespace {

// Reads XLIFF 1.x trees into a BilingualSource and passes 2.x trees on to xliff2Messages.
// readXliffFile parses the file, xliffMessages checks the root and version, and a Walk goes
// through each file's body, turning units and plural groups into messages. A Scope handed down by
// value carries the white-space mode of the ancestors, and textIn applies it where a source or
// target is read. The finished source then goes to catalogOfBilingual.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A space is written only when a further character follows it, which trims the end, and pending
// stays false while out is empty, which trims the start: "  a \n b " becomes "a b".
std::string collapsed(const std::string& text) {
  std::string out;
  bool pending = false;
  for (const char c : text) {
    if (isSpace(c)) {
      pending = !out.empty();
    } else {
      if (pending) out += ' ';
      pending = false;
      out += c;
    }
  }
  return out;
}

// The walk's state inherited from the enclosing elements.
struct Scope {
  bool collapse = false;
};

// Works on a copy of the outer scope, so a setting reaches descendants but not siblings. Any value
// other than "default" turns collapsing off again.
Scope inside(const XmlElement& e, Scope outer) {
  if (const std::string* space = e.attribute("xml:space")) {
    outer.collapse = *space == "default";
  }
  return outer;
}

// The source or target may carry its own xml:space, which overrides the scope of its unit.
std::string textIn(const XmlElement* e, Scope scope) {
  if (e == nullptr) return {};
  scope = inside(*e, scope);
  return scope.collapse ? collapsed(e->text()) : e->text();
}

// The gettext context a context-group of `e` names.
bool contextOf(const XmlElement& e, std::string& context) {
  // Only groups directly under the element are searched, so a plural group does not see its units'
  // contexts here; pluralGroup asks the first unit for that.
  for (const XmlElement* group : e.children("context-group")) {
    for (const XmlElement* c : group->children("context")) {
      const std::string* type = c->attribute("context-type");
      if (type != nullptr && *type == "x-gettext-msgctxt") {
        context = c->text();
        return true;
      }
    }
  }
  return false;
}

// An approved attribute decides alone: "no" with the state "final" is still untranslated. A null
// target has no state and would count as translated, so the callers test for a target themselves.
bool isTranslated(const XmlElement& unit, const XmlElement* target) {
  const std::string* approved = unit.attribute("approved");
  if (approved != nullptr) return *approved == "yes";
  const std::string* state =
      target != nullptr ? target->attribute("state") : nullptr;
  return state == nullptr || *state == "translated" || *state == "signed-off" ||
         *state == "final";
}

class Walk {
 public:
  explicit Walk(BilingualSource& out) : out_(out) {}

  void container(const XmlElement& e, Scope scope) {
    for (const XmlNode& node : e.content) {
      if (!node.element) continue;
      const XmlElement& child = *node.element;
      const std::string name = child.localName();
      const Scope here = inside(child, scope);
      if (name == "trans-unit") {
        unit(child, here);
      } else if (name == "group") {
        const std::string* restype = child.attribute("restype");
        if (restype != nullptr && *restype == "x-gettext-plurals") {
          pluralGroup(child, here);
        } else {
          container(child, here);
        }
      }
    }
  }

 private:
  void unit(const XmlElement& u, Scope scope) {
    const XmlElement* target = u.child("target");
    const std::string* restype = u.attribute("restype");
    if (restype != nullptr && *restype == "x-gettext-domain-header") {
      out_.hasHeader = true;
      out_.header = target != nullptr ? textIn(target, scope)
                                      : textIn(u.child("source"), scope);
      // The header goes into its own fields and must not also become a message.
      return;
    }
    BilingualMessage m;
    m.line = u.line;
    if (const std::string* resname = u.attribute("resname")) m.id = *resname;
    m.hasContext = contextOf(u, m.context);
    m.source = textIn(u.child("source"), scope);
    m.forms = {textIn(target, scope)};
    m.translated = target != nullptr && isTranslated(u, target);
    out_.messages.push_back(std::move(m));
  }

  void pluralGroup(const XmlElement& g, Scope scope) {
    BilingualMessage m;
    m.line = g.line;
    m.plural = true;
    if (const std::string* resname = g.attribute("resname")) m.id = *resname;
    m.hasContext = contextOf(g, m.context);
    m.translated = true;
    const auto units = g.children("trans-unit");
    for (std::size_t i = 0; i < units.size(); ++i) {
      const XmlElement& u = *units[i];
      const Scope here = inside(u, scope);
      if (i == 0) {
        m.source = textIn(u.child("source"), here);
        // The group's own context and resname take precedence; the first unit's are used only
        // where the group has none.
        if (!m.hasContext) m.hasContext = contextOf(u, m.context);
        if (m.id.empty()) {
          if (const std::string* r = u.attribute("resname")) m.id = *r;
        }
      }
      if (i == 1) m.sourcePlural = textIn(u.child("source"), here);
      const XmlElement* target = u.child("target");
      // A missing target gives an empty form, which keeps the forms lined up with the units until
      // the trailing empty ones are dropped.
      m.forms.push_back(textIn(target, here));
      // A form that is not translated makes the message untranslated, as
      // one fuzzy flag does for a PO plural message; a later unit without
      // a target only holds the plural source (a language of one form).
      if (target == nullptr ? i == 0 : !isTranslated(u, target)) {
        m.translated = false;
      }
    }
    if (units.size() == 1) m.sourcePlural = m.source;
    // Leaves before the push, so a group without units adds no message.
    if (units.empty()) return;
    // Forms after the last translated one are not part of the translation.
    while (m.forms.size() > 1 && m.forms.back().empty()) m.forms.pop_back();
    out_.messages.push_back(std::move(m));
  }

  BilingualSource& out_;
};

}  // namespace

BilingualSource xliffMessages(const XmlElement& root,
                              const std::string& shownName) {
  if (root.localName() != "xliff") {
    throw ToolError(shownName, "not an XLIFF file (its root is <" + root.name +
                                   ">, not <xliff>)");
  }
  const std::string* version = root.attribute("version");
  // Only the first character counts, so "2.0" and "2.1" both go to the other reader. A missing or
  // empty version passes both checks and is read as 1.x.
  if (version != nullptr && !version->empty() && (*version)[0] == '2') {
    return xliff2Messages(root, shownName);
  }
  if (version != nullptr && !version->empty() && (*version)[0] != '1') {
    throw ToolError(shownName, "XLIFF version " + *version +
                                   " is not read (1.x and 2.x are)");
  }
  BilingualSource out;
  // lconvert keeps a PO header in elements of its own; a header unit, read
  // below, wins over them.
  qtHeaderOf(root, "po-headers", "po-header-", out);
  Walk walk(out);
  // The mode is built up from the root through file and body, so xml:space on any of them reaches
  // the units.
  const Scope top = inside(root, Scope{});
  for (const XmlElement* file : root.children("file")) {
    const Scope scope = inside(*file, top);
    if (const std::string* s = file->attribute("source-language")) {
      // The first file that names a non-empty language sets it for the document; later files do
      // not change it.
      if (out.sourceLanguage.empty()) out.sourceLanguage = *s;
    }
    if (const std::string* t = file->attribute("target-language")) {
      if (out.targetLanguage.empty()) out.targetLanguage = *t;
    }
    if (const XmlElement* body = file->child("body")) {
      walk.container(*body, inside(*body, scope));
    }
  }
  return out;
}

PoCatalog readXliffFile(const std::string& path, const std::string& shownName) {
  const XmlElement root = readXmlFile(path, shownName);
  return catalogOfBilingual(xliffMessages(root, shownName), path, shownName);
}

}  // namespace kiv::tool
