// SPDX-License-Identifier: MIT
// The XML tree under the XLIFF and TS readers: what it keeps of a document,
// and the defined refusal of every hostile one.
#include "formats/xml_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tool_error.h"
#include "support/temp_dir.h"

namespace kiv::tool {
namespace {

// One document covers prefixes, nested text, character references and an empty element, so the
// lookups below can be compared on a single tree.
TEST(XmlTreeTest, KeepsElementsAttributesAndTextInOrder) {
  const XmlElement root = parseXml(
      "<?xml version=\"1.0\"?>\n<!DOCTYPE TS>\n"
      "<a:root xmlns:a=\"urn:x\" a:k=\"v&amp;w\" xml:space=\"preserve\">"
      "<s>one <g id=\"1\">two</g> three&#13;&lt;</s><s/></a:root>",
      "doc.xml");
  EXPECT_EQ(root.name, "a:root");
  EXPECT_EQ(root.localName(), "root");
  // A prefixed attribute is found by its local name, so "k" reaches a:k. The value comes back with
  // its reference resolved: "v&amp;w" is read as "v&w".
  ASSERT_NE(root.attribute("k"), nullptr);
  EXPECT_EQ(*root.attribute("k"), "v&w");
  ASSERT_NE(root.attribute("xml:space"), nullptr);
  // xml:space is not found by its local name alone.
  EXPECT_EQ(root.attribute("space"), nullptr);
  const auto s = root.children("s");
  ASSERT_EQ(s.size(), 2u);
  // The text of an element includes that of its descendants in document order: "one ", then "two"
  // from inside g, then " three". The carriage return survives because it is written as &#13;; XML
  // turns a literal one into a line feed.
  EXPECT_EQ(s[0]->text(), "one two three\r<");
  EXPECT_EQ(s[1]->text(), "");
  EXPECT_EQ(root.child("missing"), nullptr);
}

TEST(XmlTreeTest, ReadsUtf16AndLatin1Documents) {
  // The byte order mark FF FE announces little-endian UTF-16, so the low byte of each unit comes
  // first in the loop below.
  std::string utf16 = "\xff\xfe";
  for (const char c : std::string("<r>\xe9</r>")) {
    utf16 += c;
    utf16 += '\0';
  }
  // U+00E9 as UTF-16LE is e9 00: the loop above wrote just that.
  EXPECT_EQ(parseXml(utf16, "u16.xml").text(), "\xc3\xa9");
  EXPECT_EQ(
      parseXml("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xe9</r>",
               "latin1.xml")
          .text(),
      "\xc3\xa9");
}

TEST(XmlTreeTest, RefusesHostileDocumentsWithALine) {
  struct Case {
    const char* label;
    std::string document;
    const char* reason;
  };
  std::string deep;
  // Opens kXmlMaxDepth + 1 elements and closes none, so the depth limit has to stop the parse
  // before the end of the input makes it merely not well-formed.
  for (std::size_t i = 0; i <= kXmlMaxDepth; ++i) deep += "<a>";
  // The declaration of an entity is itself the reason for refusal, whatever its expansion would
  // be. In "billion laughs" a is 10 characters, b is 100 and c is 1000, a small document that is
  // refused all the same. An entity that is used but not declared is a plain well-formedness
  // error.
  const std::vector<Case> cases = {
      {"not well-formed", "<r><s></r>", "not well-formed XML"},
      {"text after the root", "<r/>junk", "not well-formed XML"},
      {"empty", "", "not well-formed XML"},
      {"billion laughs",
       "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">"
       "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><r>&c;</r>",
       "declares an entity"},
      {"external entity",
       "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>",
       "declares an entity"},
      {"parameter entity",
       "<!DOCTYPE r [<!ENTITY % p SYSTEM \"http://example.invalid/\">%p;]><r/>",
       "declares an entity"},
      {"undeclared entity", "<r>&nope;</r>", "not well-formed XML"},
      {"too deep", deep, "nest deeper than"},
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"EBCDIC-XX\"?><r/>",
       "not well-formed XML"},
      {"control character", "<r>&#1;</r>", "not well-formed XML"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      parseXml(c.document, "bad.xml");
      ADD_FAILURE() << "accepted";
    } catch (const ToolError& e) {
      // Compares only the start of the subject, which leaves room for a position after the file
      // name.
      EXPECT_EQ(e.subject().rfind("bad.xml", 0), 0u) << e.subject();
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
          << e.what();
    }
  }
}

TEST(XmlTreeTest, FilesAreReadAndMissingOnesNamed) {
  test::TempDir dir("kiv_xml");
  const auto path = dir.writeFile("doc.xml", std::string("<r>x</r>"));
  EXPECT_EQ(readXmlFile(path.string(), "doc.xml").text(), "x");
  EXPECT_THROW(readXmlFile((dir.path() / "none.xml").string(), "none.xml"),
               ToolError);
}

}  // namespace
}  // namespace kiv::tool
