/*
 * Tests the DOM parser, both through the test loader and by calling TElXMLParser directly.
 * Table-driven tests load each row's input and compare a picture of the tree, a node value or a
 * failure. Other tests check what is recorded from declarations and the DTD, how the input
 * encoding is chosen, and how failures report byte positions and text indexes. The rest cover
 * content spans over the source text, reuse of a document after a failed load, reading from a
 * stream's current position, and inputs that are very deep, very wide, very long or cut short.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/xmlsec/dom_test_util.h"
#include "xmlsec/dom/xml_parser.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

using testing::Failure;
using testing::Load;
using testing::Picture;

// One row of the tree-reading table: a label printed on mismatch, the input bytes, the default
// encoding and line-end normalisation flag passed to Load, and the expected picture of the whole
// document.
struct ReadCase {
  const char* what;
  std::string input;
  std::u16string encoding;
  bool normalize;
  std::string picture;
};

// CR LF becomes LF only when normalising. Literal tabs, LFs and CR LF pairs in attribute values
// read as one space each. Tokenized attribute types also trim and collapse spaces, including
// spaces written as character references, while CDATA keeps them. Attribute c is declared CDATA
// first, so its padding survives.
TEST(XmlParser, ReadsTheTreeAsWritten) {
  const ReadCase cases[] = {
      {"declaration, CR LF, quotes, references", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<a x='1' b=\"&#233;\">T&amp;<c/></a>",
       u"ISO-8859-1", true, "\"\\n\",a @x='1' @b=\"&#233;\"(\"T\",&amp;,c)"},
      {"whitespace text inside and after the element", "<a> <b/>\t</a>\n<?c?>", u"", true,
       "a(\" \",b,\"\t\"),\"\\n\",<?c?>"},
      {"line ends normalised", "<a>x\r\ny\rz\r</a>", u"", true, "a(\"x\\ny\\nz\\n\")"},
      {"line ends kept", "<a>x\r\ny\rz</a>", u"", false, "a(\"x\\r\\ny\\rz\")"},
      {"literal white space in attribute values reads as spaces", "<a v=\"x\ty\nz>\r\n\"/>", u"", true,
       "a @v=\"x y z> \""},
      {"tokenized types collapse spaces, the first declaration binds",
       "<!DOCTYPE a [<!ATTLIST a t NMTOKENS #IMPLIED i ID #IMPLIED e (x|y) #IMPLIED c CDATA #IMPLIED>"
       "<!ATTLIST a c NMTOKENS #IMPLIED>]><a t=' &#x20;p&#32; \tq ' i='\n k ' e=' x' c='  v  '/>",
       u"", true, "<!DOCTYPE a>,a @t='p q' @i='k' @e='x' @c='  v  '"},
      {"an instruction named like the declaration comes first", "<?xml-stylesheet href='a'?><a/>", u"", true,
       "<?xml-stylesheet href='a'?>,a"},
      {"namespaces resolved from declarations in scope",
       "<p:a xmlns:p=\"urn:p\" p:x=\"1\" y=\"2\"><b xmlns=\"urn:d\"><p:c/><d xmlns=\"\"/></b></p:a>", u"", true,
       "p:a{urn:p} @xmlns:p=\"urn:p\" @p:x{urn:p}=\"1\" @y=\"2\"(b{urn:d} @xmlns:=\"urn:d\"(p:c{urn:p},d @xmlns:=\"\"))"},
      {"the xml prefix is always bound", "<a xml:lang=\"es\"/>", u"", true,
       "a @xml:lang{http://www.w3.org/XML/1998/namespace}=\"es\""},
      {"references stay unresolved", "<!DOCTYPE a [<!ENTITY ent 'v'>]><a v=\"&lt;&#x3C;\">&#xE9;&#233;&ent;</a>",
       u"", true, "<!DOCTYPE a>,a @v=\"&lt;&#x3C;\"(&#xE9;,&#233;,&ent;)"},
      {"comments, instructions and CDATA at both levels", "<!--c--><?pi  x?><a><![CDATA[<&>]]><!--i--></a><!--d-->",
       u"", true, "<!--c-->,<?pi  x?>,a(<![CDATA[<&>]]>,<!--i-->),<!--d-->"},
      {"names of XML 1.0, Fifth Edition", "<\xE1\xBC\x80" "a\xCC\x80 _\xE2\x80\xBF-1=\"\"/>", u"utf-8", true,
       "\xE1\xBC\x80" "a\xCC\x80 @_\xE2\x80\xBF-1=\"\""},
      {"document type with internal subset", "<!DOCTYPE a [<!ENTITY e \"v\"> ]><a>&e;</a>", u"", true,
       "<!DOCTYPE a>,a(&e;)"},
  };
  // The label goes into the failure message, so a failing row can be told apart in the loop's
  // output.
  for (const ReadCase& c : cases) {
    auto doc = Load(c.input, c.encoding, c.normalize);
    EXPECT_EQ(Picture(doc.get()), c.picture) << c.what;
  }
}

// Reference nodes keep their raw text as the value: the hexadecimal reference reads as "$E9", the
// decimal one as "233" and the named one as "amp".
TEST(XmlParser, KeepsDeclarationValuesAndReferenceValues) {
  auto doc = Load("<?xml version='1.0' encoding=\"Latin1\" standalone='no'?><a>&#xE9;&#233;&amp;</a>");
  EXPECT_EQ(doc->FXMLVersion, u"1.0");
  EXPECT_EQ(doc->FOriginalEncoding, u"Latin1");
  // standalone='no' reads as 0; with no declaration at all the field becomes -1, as the second
  // load below shows.
  EXPECT_EQ(doc->FStandAlone, 0);
  TElXMLDOMNode* a = doc->DocumentElement();
  EXPECT_EQ(a->FirstChild()->NodeValue(), u"$E9");
  EXPECT_EQ(a->FirstChild()->NextSibling()->NodeValue(), u"233");
  EXPECT_EQ(a->LastChild()->NodeValue(), u"amp");

  // A later load without a declaration clears what the last one read.
  TMemoryStream again(std::string("<b/>"));
  doc->LoadFromStream(again, u"", true);
  EXPECT_EQ(doc->FXMLVersion, u"");
  EXPECT_EQ(doc->FOriginalEncoding, u"");
  EXPECT_EQ(doc->FStandAlone, -1);
  EXPECT_EQ(Picture(doc.get()), "b");
}

// The internal subset is kept as text, so neither the "]" in the comment nor the "]" in the entity
// value ends it early.
TEST(XmlParser, RecordsTheInternalSubset) {
  auto doc = Load(
      "<!DOCTYPE doc PUBLIC \"-//P\" 'sys.dtd' [\n"
      "  <!ELEMENT doc (#PCDATA)>\n"
      "  <!-- a ] in a comment -->\n"
      "  <!ENTITY e \"x&#65;]y\">\n"
      "  <!ENTITY e \"second\">\n"
      "  <!ENTITY % p \"ignored\">\n"
      "  <!ENTITY ext SYSTEM \"ext.txt\">\n"
      "  <!NOTATION n PUBLIC \"-//N\">\n"
      "  <!ATTLIST doc d CDATA \"a&amp;b\" r CDATA #REQUIRED f CDATA #FIXED 'z' t (u|v) \"u\">\n"
      "]>\n<doc/>");
  TElXMLDOMDocumentType* dt = doc->DocumentType();
  ASSERT_NE(dt, nullptr);
  EXPECT_EQ(dt->Name(), u"doc");
  EXPECT_EQ(dt->PublicID(), u"-//P");
  EXPECT_EQ(dt->SystemID(), u"sys.dtd");
  EXPECT_NE(dt->InternalSubset().find(u"<!-- a ] in a comment -->"), std::u16string::npos);
  // With a single entry, only e is here: the parameter entity p and the SYSTEM entity ext are left
  // out. The second declaration of e neither adds a row nor replaces the first value, whose &#65;
  // has been replaced by its character.
  ASSERT_EQ(dt->InternalEntities().size(), 1u);
  EXPECT_EQ(*dt->FindInternalEntity(u"e"), u"xA]y");
  EXPECT_FALSE(dt->FindInternalEntity(u"p"));
  ASSERT_EQ(dt->Entities().size(), 3u);
  EXPECT_EQ(dt->Entities()[2]->SystemID(), u"ext.txt");
  ASSERT_EQ(dt->Notations().size(), 1u);
  // Three defaults, in declaration order d, f and t; r is #REQUIRED and supplies none, and d's
  // value has its &amp; replaced.
  ASSERT_EQ(dt->DefaultAttributes().size(), 3u);
  EXPECT_EQ(dt->DefaultAttributes()[0].value, u"a&b");
  EXPECT_EQ(dt->DefaultAttributes()[1].attribute, u"f");
  EXPECT_EQ(dt->DefaultAttributes()[2].value, u"u");
}

// One row of the encoding table: the input bytes, the default encoding passed to Load, and the
// expected value of the document element's first child.
struct EncodingCase {
  const char* what;
  std::string input;
  std::u16string encoding;
  std::u16string text;  // of the document element
};

// Writes each UTF-16 code unit as two bytes, high byte first when bigEndian. For example, u"<"
// becomes 0x00 0x3C big-endian and 0x3C 0x00 little-endian. A surrogate pair goes out as its two
// units, and no byte order mark is added.
std::string Utf16Bytes(std::u16string_view text, bool bigEndian) {
  std::string out;
  for (char16_t c : text) {
    char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

// The rows show the precedence. A byte order mark beats both the declaration and the default, and
// a declaration beats the default. With neither, the default holds, so two UTF-8 bytes read as two
// ISO-8859-1 characters. An unrecognised declared name falls back to ISO-8859-1, and the lenient
// UTF-8 row reads stray and malformed bytes without failing.
TEST(XmlParser, ChoosesTheInputEncoding) {
  const EncodingCase cases[] = {
      {"UTF-8 byte order mark beats the default", "\xEF\xBB\xBF<a>\xC3\xA9</a>", u"ISO-8859-1", u"\u00E9"},
      {"declared UTF-8 switches after the declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC3\xA9</a>",
       u"ISO-8859-1", u"\u00E9"},
      {"no declaration: the default holds", "<a>\xC3\xA9</a>", u"ISO-8859-1", u"\u00C3\u00A9"},
      {"declared ISO-8859-1 with that default", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>",
       u"ISO-8859-1", u"\u00E9"},
      {"declared windows-1252 over UTF-8", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\x80</a>", u"",
       u"\u20AC"},
      {"declared ISO-8859-15", "<?xml version=\"1.0\" encoding=\"iso-8859-15\"?><a>\xA4</a>", u"utf-8", u"\u20AC"},
      {"an unknown declared name reads as ISO-8859-1", "<?xml version=\"1.0\" encoding=\"x-none\"?><a>\xE9</a>",
       u"", u"\u00E9"},
      {"a byte order mark beats the declaration", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>",
       u"", u"\u00E9"},
      {"UTF-16LE with byte order mark", "\xFF\xFE" + Utf16Bytes(u"<a>\u00E9\U0001F600</a>", false), u"ISO-8859-1",
       u"\u00E9\U0001F600"},
      {"UTF-16BE from its first bytes, declaring UTF-16",
       Utf16Bytes(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\u00E9</a>", true), u"", u"\u00E9"},
      {"UTF-16LE from its first bytes", Utf16Bytes(u"<?xml version=\"1.0\"?><a>\u4E2D</a>", false), u"", u"\u4E2D"},
      {"lenient UTF-8: a lead byte before ASCII, a stray byte, U+FEFF, an overlong and a five-byte form",
       "<a>\xE9x\x80\xEF\xBB\xBF\xC1\x81\xF8\x88\x80\x80\x80</a>", u"utf-8", u"\u00E9x\u0080A?"},
  };
  // ASSERT ends the row before the first-child dereference below when no document element was
  // read.
  for (const EncodingCase& c : cases) {
    auto doc = Load(c.input, c.encoding);
    ASSERT_NE(doc->DocumentElement(), nullptr) << c.what;
    EXPECT_EQ(doc->DocumentElement()->FirstChild()->NodeValue(), c.text) << c.what;
  }
}

TEST(XmlParser, DecodesAcrossBlockAndWindowBoundaries) {
  // Two-byte characters and CR LF pairs land on every alignment of the
  // 16 KiB decode blocks, and the text outgrows the character window.
  std::string body;
  // Both kinds of unit take two input bytes, so the body is 300000 bytes. The expected text is
  // 150000 UTF-16 units, 21429 of them LF.
  std::u16string expected;
  for (int i = 0; i < 150000; ++i) {
    body += i % 7 == 0 ? "\r\n" : "\xC3\xA9";
    expected += i % 7 == 0 ? u"\n" : u"\u00E9";
  }
  auto doc = Load("<a>" + body + "</a>", u"utf-8");
  EXPECT_EQ(doc->DocumentElement()->FirstChild()->NodeValue(), expected);
}

// One row of the message table: the input and the message expected after the "EXMLDOMSyntax: "
// prefix that the loop adds.
struct ErrorCase {
  std::string input;
  std::string message;
};

// The position of a failure counts bytes of the input as it came, whatever
// reading turned them into: here a refused control character whose run ends
// at the "<" of the end tag.
TEST(XmlParser, CountsPositionsInTheInputBytes) {
  struct Case {
    const char* what;
    std::string input;
    std::u16string encoding;
    std::int64_t position;  // just after the "<" of "</a>"
  };
  // Each repetition is four bytes, a CR LF and a two-byte character, so 300000 of them take
  // 1200000 bytes. After the three bytes of "<a>", \x01 sits at byte 1200003, the "<" at 1200004,
  // and the expected position is 1200005.
  std::string long_text;
  for (int i = 0; i < 300000; ++i) long_text += "\r\n\xC3\xA9";
  // Worked rows: in the first, "<a>" is three bytes and the three characters nine more, so \x01 is
  // byte 12, "<" byte 13 and the position 14. In the UTF-16LE row, the mark, "<a>", é, the
  // surrogate pair and \x01 take 2+6+2+4+2 = 16 bytes, so the position is 18.
  const Case cases[] = {
      {"two-, three- and four-byte characters", "<a>\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\x01</a>", u"utf-8", 14},
      {"lenient UTF-8 and a dropped U+FEFF", "<a>\xE9x\x80\xEF\xBB\xBF\xC1\x81\x01</a>", u"utf-8", 13},
      {"CR LF pairs and a lone CR", "<a>\r\n\r\n\r\x01</a>", u"utf-8", 10},
      {"ISO-8859-1", "<a>\xE9\xE9\x01</a>", u"ISO-8859-1", 7},
      {"declared ISO-8859-1 after a UTF-8 default",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9\xE9\x01</a>", u"utf-8", 50},
      {"UTF-16LE with a byte order mark", "\xFF\xFE" + Utf16Bytes(u"<a>\u00E9\U0001F600\x01</a>", false), u"", 18},
      {"past the reading window", "<a>" + long_text + "\x01</a>", u"utf-8", 1200005},
  };
  // A row that loads without throwing is recorded as a failure, not skipped. A thrown error must
  // carry both the expected position and the invalid-character code.
  for (const Case& c : cases) {
    try {
      Load(c.input, c.encoding);
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const EXMLDOMParseError& e) {
      EXPECT_EQ(e.Failure().position, c.position) << c.what;
      EXPECT_EQ(e.Failure().code, TElXMLParseError::kInvalidCharacter) << c.what;
    }
  }
}

// Positions are bytes and never pass the input's end: "x<a/>" fails at 1, just past the stray x,
// "<a/>x" at 5, its length, and the empty input at 0. The external-entity rows show a reference
// refused even when reached through an internal entity chain.
TEST(XmlParser, ReportsSyntaxErrorsWithTheirBytePosition) {
  const ErrorCase cases[] = {
      {"<?xml version=\"1.0\" standalone=\"maybe\"?><a/>",
       "XML parse error at position 33 (0x21): \"yes\" or \"no\" expected"},
      {"<?xml version='1.0' standalone='x'?>", "XML parse error at position 33 (0x21): 'yes' or 'no' expected"},
      {"<?xml version=\"1.0\" encoding=\"8bit\"?><a/>",
       "XML parse error at position 31 (0x1F): ParseStartUp: expected letter (A-Z,a-z)"},
      {"<?xml version \"1.0\"?>", "XML parse error at position 15 (0xF): ParseStartUp: \"=\" expected"},
      {"<?xml version=1.0?>", "XML parse error at position 15 (0xF): ParseStartUp: quote expected"},
      {"<?xml version=\"1.0\"encoding=\"UTF-8\"?><a/>",
       "XML parse error at position 20 (0x14): ParseStartUp: white space expected"},
      {"<?xml version=\"1.0\" ?<a/>", "XML parse error at position 21 (0x15): got unexpected string instead of '?>'"},
      {" <?xml version=\"1.0\"?><a/>", "XML parse error at position 23 (0x17): you can't use \"<?xml\" here"},
      {"<a><?xml version=\"1.0\"?></a>", "XML parse error at position 25 (0x19): you can't use \"<?xml\" here"},
      {"<!DOCTYPE a><!DOCTYPE a><a/>", "XML parse error at position 13 (0xD): TElXMLDOMDocument: duplicate DTD"},
      {"<!DOCTYPE>", "XML parse error at position 10 (0xA): TElXMLDOMDocument: DTD parsing error"},
      {"<!DOCTYPE a [<!FOO>]><a/>", "XML parse error at position 22 (0x16): TElXMLDOMDocument: DTD parsing error"},
      {"x<a/>", "XML parse error at position 1 (0x1): TElXMLDOMDocument: element expected"},
      {"<a/>x", "XML parse error at position 5 (0x5): TElXMLDOMDocument: element expected"},
      {"< a/>", "XML parse error at position 2 (0x2): TElXMLDOMDocument: parsing error"},
      {"<!-- open", "XML parse error at position 9 (0x9): TElXMLDOMDocument: parsing error"},
      {"<a><![CDATA[x</a>", "XML parse error at position 17 (0x11): TElXMLDOMDocument: parsing error"},
      {"<a><b></c></a>", "XML parse error at position 10 (0xA): TElXMLDOMElement: closing tag name mismatch: [b] vs [c]"},
      {"<a></a x>", "XML parse error at position 8 (0x8): TElXMLDOMElement: \">\" expected"},
      {"<a =\"1\"/>", "XML parse error at position 4 (0x4): TElXMLDOMElement: name expected"},
      {"<a b=\"1\"", "XML parse error at position 8 (0x8): TElXMLDOMElement: name expected"},
      {"<a b/>", "XML parse error at position 5 (0x5): TElXMLDOMAttr: missing '='"},
      {"<a b=1/>", "XML parse error at position 6 (0x6): TElXMLDOMAttr: quotes expected"},
      {"<a>&#;</a>", "XML parse error at position 6 (0x6): TElXMLDOMEntityReference: entity is empty"},
      {"<a>&#xG;</a>", "XML parse error at position 7 (0x7): TElXMLDOMEntityReference: entity is empty"},
      {"<a>& </a>", "XML parse error at position 5 (0x5): TElXMLDOMEntityReference: entity name expected"},
      {"<a>&amp</a>", "XML parse error at position 8 (0x8): got unexpected string instead of ';'"},
      {std::string("<a>x\0y</a>", 10), "XML parse error at position 5 (0x5): TElXMLDOMElement: unexpected NUL character"},
      // Names that do not split into prefix and local name, and attributes
      // or instruction data not set apart by white space.
      {"<a :p=\"1\" p=\"2\"/>", "XML parse error at position 6 (0x6): TElXMLDOMAttr: not a qualified name: [:p]"},
      {"<a p:=\"1\"/>", "XML parse error at position 6 (0x6): TElXMLDOMAttr: not a qualified name: [p:]"},
      {"<a xmlns:=\"u\"/>", "XML parse error at position 10 (0xA): TElXMLDOMAttr: not a qualified name: [xmlns:]"},
      {"<a:b:c/>", "XML parse error at position 7 (0x7): TElXMLDOMElement: not a qualified name: [a:b:c]"},
      {"<:a/>", "XML parse error at position 4 (0x4): TElXMLDOMElement: not a qualified name: [:a]"},
      {"<a x=\"\"y=\"\"/>", "XML parse error at position 8 (0x8): TElXMLDOMElement: white space expected before an attribute"},
      {"<?a?b?><a/>", "XML parse error at position 8 (0x8): TElXMLDOMDocument: parsing error"},
      // What XML 1.0 and Namespaces in XML do not allow.
      {"", "XML parse error at position 0 (0x0): TElXMLDOMDocument: document element expected"},
      {"<a/><b/>", "XML parse error at position 5 (0x5): TElXMLDOMDocument: only one document element is allowed"},
      {"<a/><!DOCTYPE a>", "XML parse error at position 5 (0x5): TElXMLDOMDocument: DTD after the document element"},
      {"<a><b>text", "XML parse error at position 10 (0xA): TElXMLDOMElement: elements not closed: [a, b]"},
      {"<a x=\"1\" y=\"2\" x='3'/>", "XML parse error at position 21 (0x15): TElXMLDOMAttr: duplicate attribute [x]"},
      {"<a v=\"<\"/>", "XML parse error at position 7 (0x7): TElXMLDOMAttr: '<' in an attribute value"},
      {"<p:a/>", "XML parse error at position 6 (0x6): TElXMLDOMElement: undeclared namespace prefix [p]"},
      {"<a p:x=\"1\"/>", "XML parse error at position 12 (0xC): TElXMLDOMElement: undeclared namespace prefix [p]"},
      {"<a xmlns:p=\"\"/>", "XML parse error at position 14 (0xE): TElXMLDOMAttr: a prefix cannot be bound to the empty name"},
      {"<a>&nbsp;</a>", "XML parse error at position 9 (0x9): TElXMLDOMEntityReference: undefined entity [nbsp]"},
      // What cannot be carried: an entity nothing here declares (a document
      // type's external subset is not read), and external entities, which are
      // never fetched: directly, in an attribute value, inside an internal one.
      {"<!DOCTYPE a SYSTEM \"a.dtd\"><a>&nbsp;</a>",
       "XML parse error at position 36 (0x24): TElXMLDOMEntityReference: undefined entity [nbsp]"},
      {"<!DOCTYPE a [<!ENTITY e \"v\">]><a>&u;</a>",
       "XML parse error at position 36 (0x24): TElXMLDOMEntityReference: undefined entity [u]"},
      {"<!DOCTYPE a [<!ENTITY x SYSTEM \"x.txt\">]><a>&x;</a>",
       "XML parse error at position 47 (0x2F): TElXMLDOMEntityReference: entity [x] is external (\"x.txt\"); external entities are never read"},
      {"<!DOCTYPE a [<!ENTITY x PUBLIC \"-//Q//x\" \"http://127.0.0.1:9/x\">]><a v=\"&x;\"/>",
       "XML parse error at position 75 (0x4B): TElXMLDOMEntityReference: entity [x] is external (\"http://127.0.0.1:9/x\"); external entities are never read"},
      {"<!DOCTYPE a [<!ENTITY x SYSTEM \"x.txt\"><!ENTITY y \"1 &x; 2\"><!ENTITY z \"&y;\">]><a>&z;</a>",
       "XML parse error at position 85 (0x55): TElXMLDOMEntityReference: entity [x] is external (\"x.txt\"); external entities are never read"},
      {"<!DOCTYPE a [<!NOTATION n SYSTEM \"v\"><!ENTITY g SYSTEM \"g.gif\" NDATA n>]><a>&g;</a>",
       "XML parse error at position 79 (0x4F): TElXMLDOMEntityReference: entity [g] is external (\"g.gif\"); external entities are never read"},
      {"<a>&#0;</a>", "XML parse error at position 7 (0x7): TElXMLDOMEntityReference: not a character"},
      {"<a>x\x01</a>", "XML parse error at position 6 (0x6): TElXMLDOMDocument: invalid character"},
      {"<1a/>", "XML parse error at position 2 (0x2): TElXMLDOMDocument: parsing error"},
      {"<\xC2\xA9/>", "XML parse error at position 3 (0x3): TElXMLDOMDocument: parsing error"},
      {"<\xC3\xA9\xC2\xA9/>", "XML parse error at position 5 (0x5): TElXMLDOMElement: name expected"},
      {"<?XML x?><a/>", "XML parse error at position 10 (0xA): you can't use \"<?xml\" here"},
  };
  // Failure's text is compared with the class name plus the row's message, so each row also checks
  // that the error is EXMLDOMSyntax; the input itself serves as the row's label.
  for (const ErrorCase& c : cases)
    EXPECT_EQ(Failure([&] { Load(c.input); }), "EXMLDOMSyntax: " + c.message) << c.input;
}

// The failure as data, for callers that word it their own way: the code, its
// arguments, the byte position of the message (in a replacement text, of
// that text) and, for a parsed text, the index in it of the character where
// reading stood (just after the reference, when its replacement text failed).
TEST(XmlParser, ReportsFailuresAsData) {
  using E = TElXMLParseError;
  // first and second are the failure's arguments. For the mismatch they are the end tag found,
  // then the open one. For the external entity, its name, then its system literal. For an unclosed
  // document, first is the open element names joined by ", ".
  struct Case {
    std::u16string input;
    E code;
    std::u16string first, second;
    std::int64_t position;
    std::size_t textIndex;
  };
  // In the first row, reading stands at index 10, the ">" after "</c", and the message position 22
  // is eleven characters of two bytes each.
  const Case cases[] = {
      {u"<a>\n<b></c></a>", E::kEndTagMismatch, u"c", u"b", 22, 10},
      {u"<a x='1' x='2'/>", E::kDuplicateAttribute, u"x", u"", 30, 14},
      {u"<?xml version='1.0' standalone='x'?><a/>", E::kDeclarationStandalone, u"'", u"", 66, 32},
      {u"<!DOCTYPE a [<!ENTITY x SYSTEM 'x.txt'>]><a>&x;</a>", E::kExternalEntity, u"x", u"x.txt", 94, 46},
      {u"<!DOCTYPE a [<!ENTITY e '<b>'>]>\r\n<a>&e;</a>", E::kEntityLeavesElementOpen, u"", u"", 3, 40},
      {u"<a>\n<b>", E::kNotClosed, u"a, b", u"", 14, 7},
  };
  for (const Case& c : cases) {
    // The UTF-8 copy feeds the stream path. Its byte positions differ from the UTF-16 ones in the
    // table, so that path checks the position only against the message text.
    const std::string input = Utf16ToUtf8(c.input);
    // Read from a stream, as UTF-8 bytes: no text index.
    try {
      Load(input);
      ADD_FAILURE() << "read: " << input;
    } catch (const EXMLDOMParseError& e) {
      EXPECT_EQ(e.Failure().code, c.code) << input;
      EXPECT_EQ(e.Failure().first, c.first) << input;
      EXPECT_EQ(e.Failure().second, c.second) << input;
      // The message must begin with the failure's own position and end with the engine's wording
      // of that failure, so data and text agree.
      EXPECT_TRUE(e.Message().starts_with("XML parse error at position " + std::to_string(e.Failure().position) +
                                          " (0x"))
          << e.Message();
      EXPECT_TRUE(e.Message().ends_with("): " + EngineParseMessage(e.Failure()))) << e.Message();
      EXPECT_EQ(e.Failure().textIndex, 0u) << input;
    }
    // Parsed as a text, two bytes a character.
    TElXMLDOMDocument doc;
    TElXMLParser parser(doc, c.input, {});
    try {
      parser.Parse();
      ADD_FAILURE() << "parsed: " << input;
    } catch (const EXMLDOMParseError& e) {
      EXPECT_EQ(e.Failure().code, c.code) << input;
      EXPECT_EQ(e.Failure().position, c.position) << input;
      EXPECT_EQ(e.Failure().textIndex, c.textIndex) << input;
    }
  }
}

// An element's content bounds are found in its span's text: quotes in the
// start tag hide ">" and "/>", an end tag may hold blanks, and other nodes
// have no content.
TEST(XmlParser, SpanContentBoundsComeFromTheText) {
  // The quoted ">/" and "/>" must not end a start tag, and "</a  >" holds blanks before its ">".
  const std::string text =
      "<r><a x='>/' y=\"/>\">t</a  ><b z='/>'/><c></c><!--<e>--><?p <f>?><![CDATA[<d>]]>&amp;text</r>";
  TElXMLDOMDocument doc;
  TElXMLSourceSpans spans;
  // dropBlankText = false keeps every text node. The spans come out in document order, as the
  // expected list shows: r, a, the text t, b, c, the comment, the instruction, CDATA, the
  // reference, then the trailing text.
  TElXMLParser(doc, std::string_view(text), {.dropBlankText = false, .spans = &spans}).Parse();
  std::vector<std::string> contents;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const std::uint32_t begin = SpanContentBegin(spans[i], std::string_view(text));
    const std::uint32_t end = SpanContentEnd(spans[i], std::string_view(text));
    // A node with no content reports a content begin equal to its span end and shows as "-". That
    // is how the self-closing b differs from c, whose empty content between its two tags gives "".
    contents.push_back(begin == spans[i].end ? "-" : text.substr(begin, end - begin));
  }
  EXPECT_EQ(contents, (std::vector<std::string>{
                          "<a x='>/' y=\"/>\">t</a  ><b z='/>'/><c></c><!--<e>--><?p <f>?><![CDATA[<d>]]>&amp;text",
                          "t", "-", "-", "", "-", "-", "-", "-", "-"}))
      << spans.size();
}

// UTF-8 text is read with every character it holds (U+FEFF inside the text
// and a lone surrogate's three-byte form too); spans and the failure's text
// index count its bytes, a CR LF pair two of them.
TEST(XmlParser, ReadsUtf8TextWithByteSpans) {
  // The leading byte order mark belongs to no span, so the root's span starts at byte 3. The
  // U+FEFF after <b/> lies inside the text and is kept.
  const std::string text = "\xEF\xBB\xBF<a \xC3\xA9='\xC3\xBC'>x\r\n\xF0\x9D\x84\x9E<b/>\xEF\xBB\xBF\xED\xA0\x80</a>";
  TElXMLDOMDocument doc;
  TElXMLSourceSpans spans;
  TElXMLParser(doc, std::string_view(text), {.dropBlankText = false, .spans = &spans}).Parse();
  std::vector<std::string> slices;
  for (std::size_t i = 0; i < spans.size(); ++i) slices.push_back(text.substr(spans[i].begin, spans[i].end - spans[i].begin));
  EXPECT_EQ(slices, (std::vector<std::string>{text.substr(3), "x\r\n\xF0\x9D\x84\x9E", "<b/>", "\xEF\xBB\xBF\xED\xA0\x80"}));
  const TElXMLSourceSpan& root = spans[0];
  EXPECT_EQ(text.substr(root.begin, SpanContentBegin(root, std::string_view(text)) - root.begin),
            "<a \xC3\xA9='\xC3\xBC'>");
  EXPECT_EQ(text.substr(SpanContentEnd(root, std::string_view(text))), "</a>");
  // In the node, the CR LF pair became one LF and the four-byte character a surrogate pair, while
  // the span still covers the original bytes.
  EXPECT_EQ(doc.DocumentElement()->FirstChild()->NodeValue(), u"x\n\U0001D11E");
  // The three-byte form of a lone surrogate is kept as the single unit 0xD800.
  EXPECT_EQ(doc.DocumentElement()->LastChild()->NodeValue(), std::u16string(u"\uFEFF") + char16_t(0xD800));

  struct Case { std::string input; TElXMLParseError code; std::size_t textIndex; };
  // In the first row, é and CR LF count two bytes each, so index 13 is the ">" after "</c", the
  // same place as index 10 in the UTF-16 row above. In the second, the refused three-byte
  // character fills bytes 7 to 9, so reading stands at 10.
  const Case cases[] = {
      {"<a>\xC3\xA9\r\n<b></c></a>", TElXMLParseError::kEndTagMismatch, 13},
      {"<a>\xF0\x9D\x84\x9E\xEF\xBF\xBE</a>", TElXMLParseError::kInvalidCharacter, 10},
  };
  for (const Case& c : cases) {
    TElXMLDOMDocument failed;
    try {
      TElXMLParser(failed, std::string_view(c.input), {}).Parse();
      ADD_FAILURE() << "parsed: " << c.input;
    } catch (const EXMLDOMParseError& e) {
      EXPECT_EQ(e.Failure().code, c.code) << c.input;
      EXPECT_EQ(e.Failure().textIndex, c.textIndex) << c.input;
    }
  }
}

// Undecodable input raises an encoding error, not a syntax error, with a byte offset. The lone
// lead byte \xC3 is byte 3. The nine-byte UTF-16 input ends with half a code unit at byte 8.
TEST(XmlParser, ReportsUndecodableInput) {
  EXPECT_EQ(Failure([] { Load("<a>\xC3", u"utf-8"); }),
            "EElXMLEncodingError: Invalid character at position: 3");
  EXPECT_EQ(Failure([] { Load(std::string("\xFF\xFE<\0a\0>\0x", 9), u""); }),
            "EElXMLEncodingError: Invalid character at position: 8");
}

// The mismatched end tag throws after part of the tree is built; the elements read before it and
// the declared version stay in the document.
TEST(XmlParser, AFailedLoadKeepsWhatWasRead) {
  TElXMLDOMDocument doc;
  TMemoryStream input(std::string("<?xml version=\"1.1\"?><a><b/><c></d>"));
  EXPECT_THROW(doc.LoadFromStream(input, u"", true), EXMLDOMSyntax);
  EXPECT_EQ(Picture(&doc), "a(b,c)");
  EXPECT_EQ(doc.FXMLVersion, u"1.1");
  // The next load starts afresh.
  TMemoryStream next(std::string("<z/>"));
  doc.LoadFromStream(next, u"", true);
  EXPECT_EQ(Picture(&doc), "z");
}

// Loading starts at the stream's current position, so the seven bytes before it are never read.
TEST(XmlParser, ReadsFromTheStreamPosition) {
  TMemoryStream input(std::string("garbage<a/>"));
  input.SetPosition(7);
  TElXMLDOMDocument doc;
  doc.LoadFromStream(input);
  EXPECT_EQ(Picture(&doc), "a");
}

// Hostile shapes must give a tree or a parse error, never a crash or a hang.
TEST(XmlParser, SurvivesHostileShapes) {
  // Builds depth opening tags followed by as many closing ones, seven bytes per level.
  auto nested = [](std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += "<d>";
    for (std::size_t i = 0; i < depth; ++i) text += "</d>";
    return text;
  };
  // Past the nesting limit of 10,000 levels (the README's figure) a document
  // is refused, not read.
  const std::size_t depth = 10000;
  TElXMLDOMDocument refused;
  // One level past the limit must be refused with the nesting message; exactly depth levels still
  // load below.
  TMemoryStream too_deep(nested(depth + 1));
  try {
    refused.LoadFromStream(too_deep);
    ADD_FAILURE() << "a document nested 10001 levels deep was read";
  } catch (const EXMLDOMSyntax& e) {
    EXPECT_NE(std::string(e.what()).find("): TElXMLDOMElement: elements nested too deeply"), std::string::npos)
        << e.what();
  }

  std::string deep = nested(depth);
  auto doc = Load(deep);
  std::size_t levels = 0;
  // Walking first children counts the levels read, which must equal the depth given.
  for (TElXMLDOMNode* n = doc->DocumentElement(); n; n = n->FirstChild()) ++levels;
  EXPECT_EQ(levels, depth);
  // Writing it stays off the stack too.
  TMemoryStream written;
  doc->SaveToStream(written, xcmCanon, u"");
  // For 10000 levels this is 3 + 70000 = 70003 bytes, so the canonical form adds nothing between
  // tags.
  EXPECT_EQ(written.Data().size(), 3 + depth * 7);  // byte order mark, <d> and </d>
  // Copying, inserting (prefix update) and freeing such a tree stay off the stack.
  TElXMLDOMNode* copy = doc->DocumentElement()->CloneNode(true);
  doc->DocumentElement()->AppendChild(copy);
  EXPECT_EQ(doc->DocumentElement()->LastChild(), copy);
  // reset frees the whole document, the deep tree and its appended copy included.
  doc.reset();

  // Cutting after all opening tags (depth * 3 bytes) leaves every level open, and the error lists
  // the open names.
  EXPECT_NE(Failure([&] { Load(deep.substr(0, depth * 3)); }).find("TElXMLDOMElement: elements not closed: [d, d,"),
            std::string::npos);

  // A name and a value of 1 << 20 = 1048576 characters each are read whole.
  std::string long_name(1 << 20, 'n');
  auto named = Load("<" + long_name + " v=\"" + std::string(1 << 20, 'v') + "\"/>");
  EXPECT_EQ(named->DocumentElement()->NodeName().size(), long_name.size());
  EXPECT_EQ(named->DocumentElement()->GetAttribute(u"v").size(), std::size_t{1} << 20);

  // 20000 attributes on one element; a7 is then looked up by name among them.
  std::string many = "<a";
  for (int i = 0; i < 20000; ++i) many += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  auto wide = Load(many + "/>");
  EXPECT_EQ(wide->DocumentElement()->Attributes().Length(), 20000);
  EXPECT_EQ(wide->DocumentElement()->GetAttribute(u"a7"), u"7");
  // A repeated name is found behind a long list too.
  EXPECT_NE(Failure([&] { Load(many + " a7=\"again\"/>"); }).find("duplicate attribute [a7]"), std::string::npos);
}

// Cuts the sample at every length from 0 to its full size, so each construct in it is broken at
// every byte.
TEST(XmlParser, EveryTruncationEndsInATreeOrAnError) {
  const std::string sample =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE r [<!ENTITY e \"v\">]>"
      "<r xmlns=\"urn:r\" xmlns:p=\"urn:p\"><p:a b='&amp;&#233;'>t\xC3\xA9xt<!--c--><?pi x?><![CDATA[d]]></p:a></r>";
  for (std::size_t n = 0; n <= sample.size(); ++n) {
    try {
      // Only EElXMLError is caught, so any other exception escapes and fails the test.
      Load(sample.substr(0, n));
    } catch (const EElXMLError&) {
    }
  }
}

}  // namespace
}  // namespace quelvo
