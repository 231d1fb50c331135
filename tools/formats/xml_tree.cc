// SPDX-License-Identifier: MIT
#include "formats/xml_tree.h"

#include <expat.h>

#include <fstream>
#include <limits>

#include "base/tool_error.h"

namespace kiv::tool {
namespace {

// Expat's callbacks build the tree into this; the first refusal stops the
// parser and is kept for the error.
struct TreeBuilder {
  // Parses XML with Expat into a tree of XmlElement and offers lookups on it. readXmlFile loads
  // the bytes within a size limit and calls parseXml, which registers the callbacks and runs the
  // parser once over the entire buffer. The callbacks share a TreeBuilder: onStart adds an element
  // and makes it the innermost open one, onText adds to that one, and onEnd closes it. The lookups
  // return pointers into the tree, valid only while it lives and is not changed.
  XML_Parser parser = nullptr;
  XmlElement root;
  bool hasRoot = false;
  // The path from the root to the innermost open element, not owned. Child elements sit behind
  // unique_ptr, so these pointers survive when a content vector grows.
  std::vector<XmlElement*> open;
  std::string refusal;

  void refuse(const std::string& why) {
    if (refusal.empty()) refusal = why;
    // XML_FALSE makes the stop final: XML_Parse returns an error and cannot be resumed.
    XML_StopParser(parser, XML_FALSE);
  }
};

void XMLCALL onStart(void* data, const XML_Char* name,
                     const XML_Char** attributes) {
  auto& b = *static_cast<TreeBuilder*>(data);
  // Bounds the depth of the tree, and so the recursion when its nested nodes are destroyed.
  if (b.open.size() >= kXmlMaxDepth) {
    b.refuse("elements nest deeper than " + std::to_string(kXmlMaxDepth));
    return;
  }
  XmlElement* element = nullptr;
  if (b.open.empty()) {
    element = &b.root;
    b.hasRoot = true;
  } else {
    XmlNode node;
    node.element = std::make_unique<XmlElement>();
    element = node.element.get();
    b.open.back()->content.push_back(std::move(node));
  }
  element->name = name;
  element->line = XML_GetCurrentLineNumber(b.parser);
  // Expat passes names and values in turn, ended by a null pointer.
  for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
    element->attributes.emplace_back(a[0], a[1]);
  }
  b.open.push_back(element);
}

void XMLCALL onEnd(void* data, const XML_Char*) {
  auto& b = *static_cast<TreeBuilder*>(data);
  // Expat may still report the end of an empty element whose start stopped the parser. That pops
  // its parent, which does no harm, since parseXml drops the tree after a refusal.
  if (!b.open.empty()) b.open.pop_back();
}

void XMLCALL onText(void* data, const XML_Char* text, int length) {
  auto& b = *static_cast<TreeBuilder*>(data);
  if (b.open.empty()) return;
  std::vector<XmlNode>& content = b.open.back()->content;
  // Expat may deliver one run of text in several calls, so a new node is started only at the
  // beginning or after a child element.
  if (content.empty() || content.back().element) content.emplace_back();
  content.back().text.append(text, static_cast<std::size_t>(length));
}

void XMLCALL onEntityDeclaration(void* data, const XML_Char*, int,
                                 const XML_Char*, int, const XML_Char*,
                                 const XML_Char*, const XML_Char*,
                                 const XML_Char*) {
  // Character references and the predefined entities need no declaration and still work, as does a
  // bare DOCTYPE like the one formatTs writes.
  static_cast<TreeBuilder*>(data)->refuse(
      "the document declares an entity (not accepted)");
}

// Appends the character a code element names: "x" and hexadecimal, else
// hexadecimal or (decimalUnlessX) decimal. Nothing for a value that names
// no character.
void appendCode(const std::string& value, bool decimalUnlessX,
                std::string& out) {
  // Eight hexadecimal digits at most fit in 32 bits, so the sum below cannot overflow.
  if (value.empty() || value.size() > 8) return;
  const bool prefixed = value[0] == 'x' || value[0] == 'X';
  const std::string digits = prefixed ? value.substr(1) : value;
  if (digits.empty()) return;
  // With decimalUnlessX, "27" and "x1b" both give 27; without it, "27" is hexadecimal and gives
  // 39.
  const unsigned long base = decimalUnlessX && !prefixed ? 10 : 16;
  unsigned long code = 0;
  for (const char c : digits) {
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
    if (d < 0 || static_cast<unsigned long>(d) >= base) return;
    code = code * base + static_cast<unsigned long>(d);
  }
  // Surrogates and values past U+10FFFF are not characters and have no UTF-8 form.
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return;
  // Written as UTF-8 by size: U+20AC takes the three-byte branch and becomes E2 82 AC.
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

struct ParserDeleter {
  void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

}  // namespace

// The parser does no namespace processing, so a prefix is simply cut off: "x:unit" gives "unit".
std::string XmlElement::localName() const {
  const auto colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

const std::string* XmlElement::attribute(const std::string& wanted) const {
  for (const auto& [key, value] : attributes) {
    if (key == wanted) return &value;
  }
  // An exact name wins over a prefixed one. The second pass lets "state" find "x:state", but skips
  // xml: and xmlns: names, so a declaration xmlns:state is not taken for the attribute.
  if (wanted.find(':') != std::string::npos) return nullptr;
  for (const auto& [key, value] : attributes) {
    const auto colon = key.find(':');
    if (colon != std::string::npos && key.compare(0, 4, "xml:") != 0 &&
        key.compare(0, 6, "xmlns:") != 0 && key.substr(colon + 1) == wanted) {
      return &value;
    }
  }
  return nullptr;
}

std::vector<const XmlElement*> XmlElement::children(
    const std::string& wanted) const {
  std::vector<const XmlElement*> found;
  for (const XmlNode& node : content) {
    if (node.element && node.element->localName() == wanted) {
      found.push_back(node.element.get());
    }
  }
  return found;
}

const XmlElement* XmlElement::child(const std::string& wanted) const {
  for (const XmlNode& node : content) {
    if (node.element && node.element->localName() == wanted) {
      return node.element.get();
    }
  }
  return nullptr;
}

std::string XmlElement::text(const char* codeElement, const char* codeAttribute,
                             bool decimalUnlessX) const {
  std::string all;
  // An explicit stack: the depth is bounded, but recursion need not be.
  std::vector<std::pair<const XmlElement*, std::size_t>> stack{{this, 0}};
  while (!stack.empty()) {
    auto& [element, next] = stack.back();
    if (next == element->content.size()) {
      stack.pop_back();
      continue;
    }
    // The index moves on before any push, because emplace_back may reallocate the stack and leave
    // element and next dangling. The node lies in the tree and stays valid.
    const XmlNode& node = element->content[next++];
    if (node.element && codeElement != nullptr &&
        node.element->localName() == codeElement) {
      // A code element yields only its character; its own content is not visited. codeAttribute
      // must not be null when codeElement is given.
      const std::string* value = node.element->attribute(codeAttribute);
      if (value != nullptr) appendCode(*value, decimalUnlessX, all);
    } else if (node.element) {
      stack.emplace_back(node.element.get(), 0);
    } else {
      all += node.text;
    }
  }
  return all;
}

XmlElement parseXml(const std::string& bytes, const std::string& shownName) {
  // XML_Parse takes its length as an int, hence the second limit.
  if (bytes.size() > kXmlMaxBytes ||
      bytes.size() >
          static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw ToolError(shownName, "the file is too large for an XML source");
  }
  TreeBuilder builder;
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(
      XML_ParserCreate(nullptr));
  if (!parser) throw ToolError(shownName, "out of memory reading the XML");
  builder.parser = parser.get();
  XML_SetUserData(parser.get(), &builder);
  XML_SetElementHandler(parser.get(), onStart, onEnd);
  XML_SetCharacterDataHandler(parser.get(), onText);
  XML_SetEntityDeclHandler(parser.get(), onEntityDeclaration);
  // Neither the external DTD subset nor a parameter entity is read.
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  // XML_TRUE marks this as the last piece, so a document cut off in the middle is an error.
  const XML_Status status = XML_Parse(parser.get(), bytes.data(),
                                      static_cast<int>(bytes.size()), XML_TRUE);
  const std::string line =
      std::to_string(XML_GetCurrentLineNumber(parser.get()));
  // Tested before the status, because a stopped parser also reports an error and its general
  // message would hide the reason.
  if (!builder.refusal.empty()) {
    throw ToolError(shownName + ":" + line, builder.refusal);
  }
  if (status != XML_STATUS_OK) {
    throw ToolError(shownName + ":" + line,
                    std::string("not well-formed XML: ") +
                        XML_ErrorString(XML_GetErrorCode(parser.get())));
  }
  if (!builder.hasRoot) throw ToolError(shownName, "no XML element");
  // The move is needed: a member is not moved implicitly, and nodes holding unique_ptr cannot be
  // copied.
  return std::move(builder.root);
}

XmlElement readXmlFile(const std::string& path, const std::string& shownName) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ToolError(shownName, "cannot open the file");
  // Read by pieces up to the limit: a device or a FIFO has no size to ask.
  std::string bytes;
  char piece[65536];
  // The last, short read fails but still leaves bytes in gcount: 70000 bytes come as 65536, then
  // 4464, then 0, which ends the loop.
  while (in.read(piece, sizeof piece) || in.gcount() > 0) {
    if (bytes.size() + static_cast<std::size_t>(in.gcount()) > kXmlMaxBytes) {
      throw ToolError(shownName, "the file is too large for an XML source");
    }
    bytes.append(piece, static_cast<std::size_t>(in.gcount()));
  }
  // Reaching the end also fails the stream, so only bad() tells a read error from a normal end.
  if (in.bad()) throw ToolError(shownName, "cannot read the file");
  return parseXml(bytes, shownName);
}

}  // namespace kiv::tool
