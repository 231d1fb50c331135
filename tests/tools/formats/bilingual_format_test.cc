// SPDX-License-Identifier: MIT
// The XLIFF 1.2, XLIFF 2.0 and TS readers and writers: which messages count
// as translated, how contexts, ids and plural forms map, what is refused,
// and that every writer's file reads back into the same records.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/tool_error.h"
#include "base/utf_text.h"
#include "formats/bilingual.h"
#include "formats/bilingual_writers.h"
#include "formats/ts_reader.h"
#include "formats/xliff_reader.h"
#include "formats/xml_tree.h"

namespace kiv::tool {
namespace {

using namespace std::string_literals;

// A record as the tests compare it; "-" stands for an absent string.
struct Rec {
  std::string id;
  std::string local;
  std::string def;
  // Comparing whole vectors of records needs this operator, and it makes order and number count as
  // well as the three texts.
  bool operator==(const Rec& o) const {
    return id == o.id && local == o.local && def == o.def;
  }
};

// gtest finds this by the type's namespace and uses it to print records when a comparison fails;
// without it the message would show raw bytes.
std::ostream& operator<<(std::ostream& os, const Rec& r) {
  return os << "{" << r.id << " | " << r.local << " | " << r.def << "}";
}

// Keeps an absent string apart from an empty one, which a plain conversion to text could not do:
// absent gives a dash, empty gives an empty string. A record whose real text is a single dash
// would look absent, so the tests use none.
std::string shown(const WBuffer& b) {
  return b.isAbsent() ? "-" : bufferToUtf8(b);
}

// Looks only at the last table and expects at least one, since back() on an empty vector is
// undefined. The tests that add a record also add it to the last table. The order of the records
// is kept.
std::vector<Rec> recordsOf(const LangFileContent& content) {
  std::vector<Rec> out;
  for (const StringRecord& r : content.tables.back().records) {
    out.push_back({shown(r.id), shown(r.localString), shown(r.defaultString)});
  }
  return out;
}

// Runs the reader's steps on text in memory: the XML becomes a tree, the tree a list of messages,
// and the list a catalog. The name t.xlf is only a label, as no file of that name is read.
PoCatalog readXliffText(const std::string& xml) {
  return catalogOfBilingual(xliffMessages(parseXml(xml, "t.xlf"), "t.xlf"),
                            "t.xlf", "t.xlf");
}

// The same path as readXliffText with the TS step in the middle. The two readers meet in
// catalogOfBilingual, so ids, plural forms and duplicates can be tested alike for both.
PoCatalog readTsText(const std::string& xml) {
  return catalogOfBilingual(tsMessages(parseXml(xml, "t.ts"), "t.ts"), "t.ts",
                            "t.ts");
}

// The body goes in as it is, so callers must escape it as XML themselves. fileAttributes follows
// the last attribute directly and must therefore start with a space.
std::string xliff12(const std::string& body,
                    const std::string& fileAttributes = "") {
  return "<xliff version=\"1.2\" "
         "xmlns=\"urn:oasis:names:tc:xliff:document:1.2\"><file "
         "original=\"x\" source-language=\"en\" datatype=\"po\"" +
         fileAttributes + "><body>" + body + "</body></file></xliff>";
}

TEST(XliffReaderTest, StateAndApprovalDecideWhatIsTranslated) {
  struct Case {
    const char* unitAttributes;
    const char* target;  // the whole target element
    const char* local;
  };
  // The approved attribute wins over the state in both directions: yes keeps a target marked
  // needs-translation, and no drops one marked translated. Without it the state decides, and a
  // target with neither counts as translated. An empty or missing target is untranslated even when
  // approved.
  const std::vector<Case> cases = {
      {" approved=\"yes\"", "<target>T</target>", "T"},
      {" approved=\"yes\"", "<target state=\"needs-translation\">T</target>",
       "T"},
      {" approved=\"no\"", "<target state=\"translated\">T</target>", "-"},
      {"", "<target state=\"translated\">T</target>", "T"},
      {"", "<target state=\"signed-off\">T</target>", "T"},
      {"", "<target state=\"final\">T</target>", "T"},
      {"", "<target>T</target>", "T"},
      {"", "<target state=\"needs-review-translation\">T</target>", "-"},
      {"", "<target state=\"new\">T</target>", "-"},
      {" approved=\"yes\"", "<target></target>", "-"},
      {" approved=\"yes\"", "", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.unitAttributes) + c.target);
    const PoCatalog catalog = readXliffText(
        xliff12(std::string("<trans-unit id=\"1\"") + c.unitAttributes +
                "><source>S</source>" + c.target + "</trans-unit>"));
    // The unit has no resname, so the source S is the id as well as the default text. Only the
    // local text varies between the cases.
    EXPECT_EQ(recordsOf(catalog.content),
              (std::vector<Rec>{{"S", c.local, "S"}}));
  }
}

TEST(XliffReaderTest, ContextsIdsPluralsHeaderAndWhiteSpace) {
  // The shapes po2xliff and lconvert write, and a CAT tool's resname.
  const PoCatalog catalog = readXliffText(xliff12(
      "<trans-unit id=\"1\" restype=\"x-gettext-domain-header\" "
      "approved=\"no\"><source>Language: pl\n"
      "Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10&gt;=2 &amp;&amp; "
      "n%10&lt;=4 &amp;&amp; (n%100&lt;10 || n%100&gt;=20) ? 1 : 2);\n"
      "</source><target>Language: pl\n"
      "Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10&gt;=2 &amp;&amp; "
      "n%10&lt;=4 &amp;&amp; (n%100&lt;10 || n%100&gt;=20) ? 1 : 2);\n"
      "</target></trans-unit>"
      "<trans-unit id=\"2\" approved=\"yes\"><source>Open</source>"
      "<target>Otwórz</target><context-group><context "
      "context-type=\"x-gettext-msgctxt\">menu</context></context-group>"
      "</trans-unit>"
      "<group id=\"g\"><trans-unit id=\"3\" resname=\"app.title\" "
      "approved=\"yes\"><source>My app</source><target>Aplikacja</target>"
      "</trans-unit></group>"
      "<group restype=\"x-gettext-plurals\"><context-group><context "
      "context-type=\"x-gettext-msgctxt\">ctx</context></context-group>"
      "<trans-unit id=\"4[0]\" approved=\"yes\"><source>%d file</source>"
      "<target>%d plik</target></trans-unit>"
      "<trans-unit id=\"4[1]\" approved=\"yes\"><source>%d files</source>"
      "<target>%d pliki</target></trans-unit>"
      "<trans-unit id=\"4[2]\" approved=\"yes\"><source>%d files</source>"
      "<target>%d plików</target></trans-unit></group>"
      "<group restype=\"x-gettext-plurals\">"
      "<trans-unit id=\"5[0]\"><source>%d dog</source></trans-unit>"
      "<trans-unit id=\"5[1]\"><source>%d dogs</source></trans-unit></group>"
      "<trans-unit id=\"6\" xml:space=\"default\"><source>  two\n  words "
      "</source><target>  dwa\t słowa\n</target></trans-unit>"
      "<trans-unit id=\"7\" xml:space=\"preserve\"><source> kept </source>"
      "</trans-unit>",
      " target-language=\"pl-PL\""));
  // The language is that of the target-language attribute, in lower case. The header unit says
  // only pl, so this also shows which of the two is used.
  EXPECT_EQ(catalog.language, "pl-pl");
  EXPECT_TRUE(catalog.content.hasPluralForms);
  // The header is taken although its unit is marked approved no. A resname becomes the id in place
  // of the source, and a context goes before it with U+0004. Three plural units give three local
  // forms but only two default ones, as the third source repeats the second. Under xml:space
  // default, runs of white space shrink to one space and the ends are trimmed. The s suffix keeps
  // the texts from ending at their first U+0000.
  const std::vector<Rec> expected = {
      {"",
       "Language: pl\nPlural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 "
       "&& n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\n",
       ""},
      {"menu\x04Open", "Otwórz", "Open"},
      {"app.title", "Aplikacja", "My app"},
      {std::string("ctx\x04%d file"), "%d plik\0%d pliki\0%d plików"s,
       "%d file\0%d files"s},
      {"%d dog", "-", "%d dog\0%d dogs"s},
      {"two words", "dwa słowa", "two words"},
      {" kept ", "-", " kept "},
  };
  EXPECT_EQ(recordsOf(catalog.content), expected);
  // The untranslated dog message counts as plural too, so this depends on the group and not on how
  // many translations it has.
  EXPECT_EQ(catalog.pluralIds.size(), 2u);
}

TEST(XliffReaderTest, OneFormLanguagesAndShortPluralsAsGettextAnswers) {
  // po2xliff writes a second unit with an empty target for a language of
  // one form; lconvert without a target language drops the later forms.
  const std::string header =
      "<trans-unit id=\"h\" restype=\"x-gettext-domain-header\"><source/>"
      "<target>Plural-Forms: nplurals=NFORMS; plural=RULE;\n</target>"
      "</trans-unit>";
  // The second unit has an empty target although it is approved. Whether that is right or a gap
  // depends only on the number of forms in the header, which the two calls below vary.
  const std::string group =
      "<group restype=\"x-gettext-plurals\">"
      "<trans-unit id=\"1[0]\" approved=\"yes\"><source>a</source>"
      "<target>A</target></trans-unit>"
      "<trans-unit id=\"1[1]\" approved=\"yes\"><source>as</source>"
      "<target></target></trans-unit></group>";
  // Works on a copy, so the header can be filled in twice. The lengths 6 and 4 are those of NFORMS
  // and RULE; changing either word in the header means changing its number here.
  auto with = [&](const std::string& forms, const std::string& rule) {
    std::string h = header;
    h.replace(h.find("NFORMS"), 6, forms);
    h.replace(h.find("RULE"), 4, rule);
    return readXliffText(xliff12(h + group));
  };
  // With one form the empty second target is expected, so the local text is just A and no warning
  // appears. The default text still keeps both source forms. back() picks the message, because the
  // header is the first record.
  const PoCatalog one = with("1", "0");
  EXPECT_EQ(recordsOf(one.content).back(), (Rec{"a", "A", "a\0as"s}));
  EXPECT_TRUE(one.warnings.empty());
  // With two forms the empty target is a real gap. It is filled with the first form, giving A
  // twice with U+0000 between them, and the catalog carries one warning about it.
  const PoCatalog two = with("2", "n != 1");
  EXPECT_EQ(recordsOf(two.content).back(), (Rec{"a", "A\0A"s, "a\0as"s}));
  EXPECT_EQ(two.warnings.size(), 1u);
}

TEST(XliffReaderTest, Xliff2StatesSegmentsNotesAndPlurals) {
  const PoCatalog catalog = readXliffText(
      "<xliff version=\"2.0\" xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" "
      "srcLang=\"en\" trgLang=\"de\"><file id=\"f\">"
      "<unit id=\"1\"><segment state=\"translated\"><source>A</source>"
      "<target>a</target></segment></unit>"
      "<unit id=\"2\"><segment state=\"initial\"><source>B</source>"
      "<target>b</target></segment></unit>"
      "<unit id=\"3\"><segment state=\"reviewed\"><source>C</source>"
      "<target>c</target></segment></unit>"
      "<unit id=\"4\"><segment state=\"final\"><source>D</source>"
      "<target>d</target></segment></unit>"
      "<unit id=\"5\"><segment><source>E</source><target>e</target>"
      "</segment></unit>"
      "<unit id=\"6\" name=\"key\"><notes><note "
      "category=\"x-gettext-msgctxt\">ctx</note></notes>"
      "<segment state=\"translated\"><source>One.</source><target>Eins."
      "</target></segment><ignorable><source> </source></ignorable>"
      "<segment state=\"final\"><source>Two.</source><target>Zwei.</target>"
      "</segment></unit>"
      "<unit id=\"7\"><segment state=\"translated\"><source>F</source>"
      "<target>f</target></segment><segment state=\"initial\"><source>G"
      "</source></segment></unit>"
      "<group id=\"g\" type=\"x-gettext:plurals\">"
      "<unit id=\"8a\"><segment state=\"translated\"><source>%d day</source>"
      "<target>%d Tag</target></segment></unit>"
      "<unit id=\"8b\"><segment state=\"translated\"><source>%d days</source>"
      "<target>%d Tage</target></segment></unit></group>"
      "</file></xliff>");
  // XLIFF 2.0 names the target language on the root element, in trgLang, not on the file element
  // as 1.2 does.
  EXPECT_EQ(catalog.language, "de");
  // Of the states only initial leaves a message untranslated; a segment without a state is taken.
  // Segments of one unit join into one text, and the ignorable between them has no target, so its
  // source space serves both sides: Eins. Zwei. One initial segment makes the whole unit
  // untranslated, as in FG. The name attribute gives the id key, and the note puts ctx before it.
  const std::vector<Rec> expected = {
      {"A", "a", "A"},   {"B", "-", "B"},
      {"C", "c", "C"},   {"D", "d", "D"},
      {"E", "e", "E"},   {"ctx\x04key", "Eins. Zwei.", "One. Two."},
      {"FG", "-", "FG"}, {"%d day", "%d Tag\0%d Tage"s, "%d day\0%d days"s},
  };
  EXPECT_EQ(recordsOf(catalog.content), expected);
}

TEST(TsReaderTest, ContextsTypesAndNumerusForms) {
  struct ContextCase {
    const char* name;
    const char* comment;  // null: no <comment>
    const char* id;
  };
  // The context name and the comment both go before U+0004, joined with a bar when both are
  // present. When both are empty there is no separator at all, so an empty comment gives the same
  // id as none. This is why MainWindow with menu becomes MainWindow|menu.
  const std::vector<ContextCase> contexts = {
      {"", nullptr, "Save"},
      {"", "", "Save"},
      {"MainWindow", nullptr, "MainWindow\x04Save"},
      {"", "menu", "menu\x04Save"},
      {"MainWindow", "menu", "MainWindow|menu\x04Save"},
  };
  for (const ContextCase& c : contexts) {
    SCOPED_TRACE(std::string(c.name) + "/" + (c.comment ? c.comment : "-"));
    const PoCatalog catalog = readTsText(
        std::string("<!DOCTYPE TS><TS version=\"2.1\" language=\"fr_CA\">"
                    "<context><name>") +
        c.name + "</name><message><source>Save</source>" +
        (c.comment ? std::string("<comment>") + c.comment + "</comment>" : "") +
        "<translation>Enregistrer</translation></message></context></TS>");
    EXPECT_EQ(catalog.language, "fr-ca");
    EXPECT_EQ(recordsOf(catalog.content),
              (std::vector<Rec>{{c.id, "Enregistrer", "Save"}}));
  }

  // One file with the kinds of message TS knows, plus the extra-po elements that carry the header
  // fields and plural source of a PO file. The context name is empty, so the ids below have no
  // context.
  const PoCatalog catalog = readTsText(
      "<TS version=\"2.1\" language=\"cs\">"
      "<extra-po-header-plural_forms>nplurals=3; plural=(n==1) ? 0 : (n>=2 "
      "&amp;&amp; n&lt;=4) ? 1 : 2;</extra-po-header-plural_forms>"
      "<extra-po-headers>Language,Content-Type,Plural-Forms</extra-po-headers>"
      "<extra-po-header-language>cs</extra-po-header-language>"
      "<context><name/>"
      "<message><source>done</source><translation type=\"unfinished\">"
      "hotovo</translation></message>"
      "<message><source>old</source><translation type=\"obsolete\">staré"
      "</translation></message>"
      "<message><source>gone</source><translation type=\"vanished\">pryč"
      "</translation></message>"
      "<message id=\"files.count\" numerus=\"yes\"><source>%n file</source>"
      "<translation><numerusform>%n soubor</numerusform><numerusform>%n "
      "soubory</numerusform><numerusform>%n souborů</numerusform>"
      "</translation><extra-po-msgid_plural>%n files</extra-po-msgid_plural>"
      "</message>"
      "<message numerus=\"yes\"><source>%n day</source><translation "
      "type=\"unfinished\"><numerusform/><numerusform/><numerusform/>"
      "</translation></message></context></TS>");
  // The header follows the order of the extra-po-headers list, not that of the elements, and
  // Content-Type appears although it has no element of its own. Obsolete and vanished messages are
  // gone, and an unfinished one has no local text. A message id replaces the source as the id.
  // Without a plural source the singular stands for both default forms.
  const std::vector<Rec> expected = {
      {"",
       "Language: cs\nContent-Type: text/plain; charset=UTF-8\n"
       "Plural-Forms: nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : "
       "2;\n",
       ""},
      {"done", "-", "done"},
      {"files.count", "%n soubor\0%n soubory\0%n souborů"s,
       "%n file\0%n files"s},
      {"%n day", "-", "%n day\0%n day"s},
  };
  EXPECT_EQ(recordsOf(catalog.content), expected);
  EXPECT_TRUE(catalog.content.hasPluralForms);
  // Only the unfinished message that has a text, hotovo, counts as fuzzy. The %n day message is
  // unfinished too, but its forms are empty, so it is merely untranslated.
  EXPECT_EQ(catalog.fuzzyIds.size(), 1u);
}

TEST(BilingualReaderTest, RefusesWhatIsNotItsFormatAndDuplicateIds) {
  struct Case {
    const char* label;
    bool ts;
    std::string xml;
    const char* reason;
  };
  // Duplicates are judged by the id a record would get: units 1 and 2 differ in their XML ids but
  // share the source S. The control characters arrive through cp or byte elements. U+0004 would
  // split an id into context and text, and U+0000 would split a text into plural forms, so neither
  // may stand in a source.
  const std::vector<Case> cases = {
      {"TS as XLIFF", false, "<TS/>", "not an XLIFF file"},
      {"XLIFF as TS", true, "<xliff version=\"1.2\"/>", "not a TS file"},
      {"XLIFF 3", false, "<xliff version=\"3.0\"/>", "is not read"},
      {"XLIFF 2 without file", false, "<xliff version=\"2.0\"/>",
       "has no <file>"},
      {"duplicate", false,
       xliff12("<trans-unit id=\"1\"><source>S</source></trans-unit>"
               "<trans-unit id=\"2\"><source>S</source></trans-unit>"),
       "a second message of the id \"S\""},
      {"duplicate in TS", true,
       "<TS><context><name>C</name><message><source>S</source></message>"
       "<message><source>S</source></message></context></TS>",
       "a second message"},
      // U+0004 separates a context from its text in an id.
      {"U+0004 in a source", false,
       "<xliff version=\"2.0\" srcLang=\"en\"><file id=\"f\"><unit "
       "id=\"u\"><segment><source>a<cp hex=\"0004\"/>b</source></segment>"
       "</unit></file></xliff>",
       "holds U+0004"},
      {"U+0000 in a source", false,
       "<xliff version=\"2.0\" srcLang=\"en\"><file id=\"f\"><unit "
       "id=\"u\"><segment><source>a<cp hex=\"0000\"/></source><target>b"
       "</target></segment></unit></file></xliff>",
       "holds U+0000"},
      {"U+0004 in a TS source", true,
       "<TS><context><name>C</name><message><source>a<byte value=\"x4\"/>b"
       "</source></message></context></TS>",
       "holds U+0004"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Only ToolError is caught, as it is the type whose line() gives the reason for the user. An
    // exception of any other type leaves the loop and fails the test.
    try {
      if (c.ts) {
        readTsText(c.xml);
      } else {
        readXliffText(c.xml);
      }
      // Reached only when the reader accepted the text. The failure is recorded without stopping,
      // so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const ToolError& e) {
      EXPECT_NE(std::string(e.line()).find(c.reason), std::string::npos)
          << e.line();
    }
  }
}

// A language file's content with the cases a writer must carry.
LangFileContent sampleContent() {
  // The plural rule appears twice, in pluralForms and in the header record below. Both must say
  // the same, because the round trip compares the records and the rule separately.
  LangFileContent content;
  content.hasLang = true;
  content.lang.tagText = utf8ToBuffer("pt-br");
  content.hasPluralForms = true;
  content.pluralForms =
      utf8ToBuffer("nplurals=3; plural=n==1 ? 0 : n<5 ? 1 : 2;");
  StringTablePart table;
  // A null local leaves localString as it was made, which shown gives as absent. Since local is a
  // plain C string it would end at the first U+0000, so the messages with plural forms are built
  // by hand further down.
  auto add = [&](const std::string& id, const char* local,
                 const std::string& def) {
    StringRecord r;
    r.id = utf8ToBuffer(id);
    if (local != nullptr) r.localString = utf8ToBuffer(local);
    r.defaultString = utf8ToBuffer(def);
    table.records.push_back(std::move(r));
  };
  // The header has the empty id and must stay first: the reference test expects Hello right after
  // it, at index 1.
  add("",
      "Language: pt_BR\nPlural-Forms: nplurals=3; plural=n==1 ? 0 : n<5 "
      "? 1 : 2;\n",
      "");
  add("Hello", "Olá", "Hello");
  add("menu\x04Open", "Abrir", "Open");
  add("Main|menu\x04Quit", "Sair", "Quit");
  add("Untranslated", nullptr, "Untranslated");
  add("app.title", "Meu app", "My app");
  // Gathers what XML handling tends to change: spaces at both ends, a tab, a carriage return with
  // a line feed, both quotes, tags, and an &amp; that is literal text. The last must be escaped
  // once more on writing, or it would come back as a single ampersand.
  add(" <b>&amp;</b> \"q\" 'a'\r\n\ttab ", " <i>&</i>\r\n ",
      " <b>&amp;</b> \"q\" 'a'\r\n\ttab ");
  // Three local forms against two default forms, as the rule has nplurals=3 while the English
  // source has singular and plural. A writer must therefore produce a unit for a form that has no
  // source of its own.
  StringRecord plural;
  plural.id = utf8ToBuffer("%d file");
  plural.defaultString = utf8ToBuffer("%d file\0%d files"s);
  plural.localString = utf8ToBuffer("%d arquivo\0%d arquivos\0%d de arquivos"s);
  table.records.push_back(plural);
  // Leaves localString unset: a plural message with a context and no translation must come back
  // absent, not as a row of empty forms.
  StringRecord open;
  open.id = utf8ToBuffer("ctx\x04%d day");
  open.defaultString = utf8ToBuffer("%d day\0%d days"s);
  table.records.push_back(open);
  content.tables.push_back(std::move(table));
  return content;
}

// The formats xliff and xliff2 share one reader, which tells the versions apart by the file
// itself, so only ts needs a choice here.
PoCatalog readBack(const std::string& format, const std::string& text) {
  return format == "ts" ? readTsText(text) : readXliffText(text);
}

TEST(BilingualWriterTest, EveryWriterReadsBackIntoTheSameRecords) {
  const LangFileContent content = sampleContent();
  for (const char* format : {"xliff", "xliff2", "ts"}) {
    SCOPED_TRACE(format);
    // A null reference means the source side is taken from the default strings of the content,
    // which is why the records can come back unchanged.
    const std::string text =
        std::string(format) == "xliff"    ? formatXliff(content, nullptr)
        : std::string(format) == "xliff2" ? formatXliff2(content, nullptr)
                                          : formatTs(content, nullptr);
    const PoCatalog back = readBack(format, text);
    EXPECT_EQ(recordsOf(back.content), recordsOf(content)) << text;
    EXPECT_EQ(back.language, "pt-br");
    // The sample stores the rule without a line end, so the reader must return just the rule and
    // not the rest of the header line.
    EXPECT_EQ(bufferToUtf8(back.content.pluralForms),
              "nplurals=3; plural=n==1 ? 0 : n<5 ? 1 : 2;");
  }
}

// The reference sets only local texts, and they differ from the ids: Hello there for Hello. That
// makes it visible on which side a writer puts them. Its language becomes the source language of
// the file.
TEST(BilingualWriterTest, AReferenceGivesTheSourceSideAndTheIdsStay) {
  const LangFileContent content = sampleContent();
  LangFileContent reference;
  reference.hasLang = true;
  reference.lang.tagText = utf8ToBuffer("en-gb");
  StringTablePart table;
  StringRecord hello;
  hello.id = utf8ToBuffer("Hello");
  hello.localString = utf8ToBuffer("Hello there");
  table.records.push_back(hello);
  StringRecord files;
  files.id = utf8ToBuffer("%d file");
  files.localString = utf8ToBuffer("one file\0%d files"s);
  table.records.push_back(files);
  reference.tables.push_back(table);

  // Once the source is Hello there, it no longer tells the id, so the writer has to give the id in
  // resname. Without that the reader would take the new source as the id.
  const std::string xliff = formatXliff(content, &reference);
  EXPECT_NE(xliff.find("source-language=\"en-gb\""), std::string::npos);
  EXPECT_NE(xliff.find("resname=\"Hello\""), std::string::npos);
  EXPECT_NE(xliff.find("<source>Hello there</source>"), std::string::npos);
  const std::string ts = formatTs(content, &reference);
  // TS files write languages with an underscore and an upper-case region, so the tag en-gb appears
  // as en_GB, while XLIFF keeps the tag as it is.
  EXPECT_NE(ts.find("sourcelanguage=\"en_GB\""), std::string::npos);
  EXPECT_NE(ts.find("<source>one file</source>"), std::string::npos);
  for (const char* format : {"xliff", "ts"}) {
    SCOPED_TRACE(format);
    const std::vector<Rec> back = recordsOf(
        readBack(format, std::string(format) == "ts" ? ts : xliff).content);
    // The ids and translations are those of the file, the default strings
    // the reference's texts.
    ASSERT_GE(back.size(), 2u);
    // Index 1 is Hello, after the header record. The size is asserted first because indexing past
    // the end of a vector is undefined.
    EXPECT_EQ(back[1], (Rec{"Hello", "Olá", "Hello there"}));
  }
}

TEST(BilingualWriterTest, ControlCharactersTravelAsCodesOrAreRefused) {
  // XLIFF 2.0 and TS have elements for what XML cannot carry; XLIFF 1.2
  // has none, so its writer refuses rather than lose the character.
  for (const std::string& text :
       {"bell\x07"s, "esc\x1b[0m"s, "nul\0in"s, "\x01\x1f"s}) {
    SCOPED_TRACE(displayText(utf8ToWide(text)));
    // A fresh copy in each round keeps the records of earlier texts out, so a refusal or a
    // difference belongs to the text named in the trace.
    LangFileContent content = sampleContent();
    StringRecord r;
    r.id = utf8ToBuffer("x");
    r.localString = utf8ToBuffer(text);
    r.defaultString = utf8ToBuffer("x");
    content.tables.back().records.push_back(r);
    // The writer throws std::invalid_argument, not the ToolError that the readers use. The same
    // content must go through the other two writers, so it is the format and not the text that
    // causes the refusal.
    EXPECT_THROW(formatXliff(content, nullptr), std::invalid_argument);
    EXPECT_EQ(recordsOf(readXliffText(formatXliff2(content, nullptr)).content),
              recordsOf(content));
    EXPECT_EQ(recordsOf(readTsText(formatTs(content, nullptr)).content),
              recordsOf(content));
  }
  // Codes other tools write: TS's decimal and hexadecimal bytes, XLIFF's cp.
  EXPECT_EQ(recordsOf(readTsText("<TS><context><message><source>a<byte "
                                 "value=\"27\"/>b<byte value=\"x1B\"/>"
                                 "<byte value=\"junk\"/></source>"
                                 "</message></context></TS>")
                          .content),
            (std::vector<Rec>{{"a\x1b"
                               "b\x1b",
                               "-",
                               "a\x1b"
                               "b\x1b"}}));
  // The value D800 is half of a surrogate pair and no character by itself, so it adds nothing to
  // the text, while the codes around it are kept. 1F600 comes back as the four UTF-8 bytes f0 9f
  // 98 80.
  EXPECT_EQ(
      recordsOf(
          readXliffText("<xliff version=\"2.0\"><file id=\"f\"><unit id=\"u\">"
                        "<segment><source>a<cp hex=\"0007\"/><cp hex=\"D800\"/>"
                        "<cp hex=\"1F600\"/></source></segment></unit></file>"
                        "</xliff>")
              .content),
      (std::vector<Rec>{
          {"a\x07\xf0\x9f\x98\x80", "-", "a\x07\xf0\x9f\x98\x80"}}));
}

TEST(BilingualWriterTest, AnEmptyContextTravelsInXliffAndIsRefusedByTs) {
  // TS reads an empty context name and comment as no context, so its
  // writer refuses rather than give the message the id of another.
  LangFileContent content = sampleContent();
  // The id begins with U+0004, so its context is present but empty. That makes it a different
  // message from a plain Open, although the visible text is the same.
  StringRecord r;
  r.id = utf8ToBuffer(
      "\x04"
      "Open");
  r.localString = utf8ToBuffer("Ouvrir");
  r.defaultString = utf8ToBuffer("Open");
  content.tables.back().records.push_back(r);
  EXPECT_THROW(formatTs(content, nullptr), std::invalid_argument);
  // XLIFF 2.0 can state an empty context, so there the whole content, including the new record,
  // must return unchanged.
  EXPECT_EQ(recordsOf(readXliffText(formatXliff2(content, nullptr)).content),
            recordsOf(content));
}
}  // namespace
}  // namespace kiv::tool
