// SPDX-License-Identifier: MIT
// XML documents read through libexpat into a small element tree, for the
// XLIFF and TS readers.
//
// Hostile input gets a defined answer: a document that is not well-formed,
// that declares an entity of any kind, whose elements nest deeper than
// kMaxDepth or that is larger than kMaxBytes is refused with a ToolError
// naming the line. Declaring no entity means none is ever expanded (no
// billion laughs) and none is ever fetched (no external entity handler is
// installed either); a DOCTYPE without declarations (TS files have one) is
// accepted. Memory is bounded by a small multiple of the file's size.
// Names are kept as written (prefix included); localName() drops a prefix.
// Text is UTF-8 whatever the document's encoding (expat converts UTF-16,
// ISO-8859-1 and US-ASCII; any other encoding is refused).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kiv::tool {

struct XmlNode;

struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  // Text and child elements in document order.
  std::vector<XmlNode> content;
  std::size_t line = 0;

  // The name without its namespace prefix.
  std::string localName() const;
  // The value of the attribute whose name (or local name, for a prefixed
  // one) is `name`, or null.
  const std::string* attribute(const std::string& name) const;
  // The child elements of local name `name`.
  std::vector<const XmlElement*> children(const std::string& name) const;
  // The first of them, or null.
  const XmlElement* child(const std::string& name) const;
  // Every character of the element and of its descendants, in order
  // (inline markup is dropped, its text kept). With `codeElement`, each
  // descendant of that local name stands for the character its attribute
  // `codeAttribute` gives (hexadecimal; with `decimalUnlessX` decimal
  // unless it starts with "x"), as TS's <byte value="x1b"/> and XLIFF
  // 2.0's <cp hex="001B"/> carry what XML cannot; a value that names no
  // character is dropped.
  std::string text(const char* codeElement = nullptr,
                   const char* codeAttribute = nullptr,
                   bool decimalUnlessX = false) const;
};

struct XmlNode {
  // Either text (element null) or an element.
  std::string text;
  std::unique_ptr<XmlElement> element;
};

inline constexpr std::size_t kXmlMaxDepth = 256;
inline constexpr std::size_t kXmlMaxBytes = std::size_t{256} << 20;

// Parses the file at `path`; `shownName` names it in errors. Raises
// ToolError as the header describes.
XmlElement readXmlFile(const std::string& path, const std::string& shownName);

// Parses `bytes`; `shownName` names it in errors.
XmlElement parseXml(const std::string& bytes, const std::string& shownName);

}  // namespace kiv::tool
