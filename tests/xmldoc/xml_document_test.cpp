/*
 * Exercises TXMLDocument, a component that holds a document as text lines beside a parsed tree.
 * The tests cover how activation parses those lines under the parse options, what Text and Xml
 * give back, parse errors with reason, line and excerpt, the ways bytes become lines, edits made
 * through TXMLNode, and handing the tree over to a TElXMLDOMDocument. Parsing happens on
 * SetActive(true); a failed parse leaves the component inactive. The Activate helper reloads one
 * component, so a test can feed a document its own text form and check that it parses back to
 * itself.
 */
#include "xmldoc/xml_document.h"

#include <gtest/gtest.h>

#include "platform/unicode.h"
#include "xmlsec/dom/xml_dom.h"

namespace quelvo {
namespace {

// Converts UTF-8 literals for the tests whose source text holds escaped non-ASCII characters.
std::u16string U(std::string_view utf8) { return Utf8ToUtf16(utf8); }

// Deactivating first lets ClearLines and AddLine replace the text of a component that may already
// be active. The options are set last, just before activation parses.
void Activate(TXMLDocument& doc, std::u16string_view text, unsigned options = 0) {
  doc.SetActive(false);
  doc.ClearLines();
  doc.AddLine(text);
  doc.SetParseOptions(options);
  doc.SetActive(true);
}

TEST(XmlDocument, TextFormDropsBlankTextUnlessPreserved) {
  // The input holds blank text between tags, a line break inside a start tag, and lone LFs.
  const std::u16string input =
      u"<?xml version=\"1.0\"?>\r\n<!--c-->\n<a xmlns:p='urn:p'>\r\n  <p:b x='1'\n y=\"&#10;\">t &amp; u</p:b>\r\n  <c/> </a>\n";
  TXMLDocument doc;
  Activate(doc, input);
  // By default blank text nodes are dropped, such as the CR LF and spaces after <a> and the space
  // after <c/>, while breaks inside a tag remain. Every break, including each lone LF, becomes CR
  // LF, a final CR LF follows, and &#10; and both quote styles stay as written.
  EXPECT_EQ(doc.Text(),
            u"<?xml version=\"1.0\"?>\r\n<!--c-->\r\n<a xmlns:p='urn:p'><p:b x='1'\r\n y=\"&#10;\">t &amp; u</p:b><c/></a>\r\n");
  Activate(doc, input, TXMLDocument::poPreserveWhiteSpace);
  EXPECT_EQ(doc.Text(),
            u"<?xml version=\"1.0\"?>\r\n<!--c-->\r\n<a xmlns:p='urn:p'>\r\n  <p:b x='1'\r\n y=\"&#10;\">t &amp; u</p:b>\r\n  <c/> </a>\r\n");
  // The text form parses back to itself.
  std::u16string again = doc.Text();
  // Parsing the preserved text form again with the same option gives that text back unchanged.
  Activate(doc, again, TXMLDocument::poPreserveWhiteSpace);
  EXPECT_EQ(doc.Text(), again);
}

TEST(XmlDocument, ParseErrorsCarryReasonAndLine) {
  struct Case { std::u16string text; const char* reason; int line; };
  const Case cases[] = {
      {u"", "XML document must have a top level element.", 2},
      {u"<a>\n<b></a>", "End tag 'a' does not match the start tag 'b'.", 2},
      {u"<a>\n\n<b x='1' x='2'/></a>", "Duplicate attribute.", 3},
      {u"<a><p:b/></a>", "Reference to undeclared namespace prefix: 'p'.", 1},
      {u"<a>&nbsp;</a>", "Reference to undefined entity 'nbsp'.", 1},
      {u"<!DOCTYPE a [<!ENTITY w SYSTEM \"world.txt\">]>\n<a>&w;</a>",
       "Reference to external entity 'w' (\"world.txt\"): external entities are never read.", 2},
      {u"<a>\n<b>", "The following tags were not closed: a, b.", 3},
      {u"<a/><b/>", "Only one top level element is allowed in an XML document.", 1},
      {u"text", "Invalid at the top level of the document.", 1},
      {u"<a x=1/>", "A string literal was expected, but no opening quote character was found.", 1},
      {u"<a x='<'/>", "The character '<' cannot be used in an attribute value.", 1},
      {u"<a>&#0;</a>", "Invalid character reference.", 1},
      {u"<a>\x01</a>", "An invalid character was found in text content.", 1},
      {u"<a><?xml version='1.0'?></a>", "Invalid xml declaration.", 1},
  };
  for (const Case& c : cases) {
    TXMLDocument doc;
    try {
      Activate(doc, c.text);
      ADD_FAILURE() << "parsed: " << Utf16ToUtf8(c.text);
    } catch (const EDOMParseError& e) {
      std::string expected = std::string(c.reason) + "\r\nLine: " + std::to_string(c.line) + "\r\n";
      EXPECT_EQ(e.Message().substr(0, expected.size()), expected) << Utf16ToUtf8(c.text);
      EXPECT_FALSE(doc.Active());
    }
  }
  TXMLDocument doc;
  try {
    Activate(doc, u"<a>\n  <b>0123456789012345678901234567890123456789012345</c></a>");
    FAIL();
  } catch (const EDOMParseError& e) {
    // The excerpt is the first 40 UTF-16 units of the line: "  <b>" is 5 units, plus the 35 digits
    // 0 through 34.
    EXPECT_EQ(e.Message(), "End tag 'c' does not match the start tag 'b'.\r\nLine: 2\r\n  <b>01234567890123456789012345678901234");
  }
}

// Line and text are those of the characters, whatever their UTF-8 length:
// the text shows the first 40 UTF-16 units of the line.
TEST(XmlDocument, ParseErrorAfterMultiByteCharactersKeepsLineAndText) {
  TXMLDocument doc;
  try {
    Activate(doc, u"<a>\u00E9\r\n  <b>\u00F1and\u00FA \u20AC \U0001D11E 0123456789012345678901234567890</c></a>");
    FAIL();
  } catch (const EDOMParseError& e) {
    EXPECT_EQ(e.Message(), "End tag 'c' does not match the start tag 'b'.\r\nLine: 2\r\n"
                           "  <b>\xC3\xB1" "and\xC3\xBA \xE2\x82\xAC \xF0\x9D\x84\x9E 012345678901234567890123");
  }
}

// Every unit that came in comes back out of the 16-bit properties: U+FEFF
// inside the text, a pair, and a surrogate that is half of none, which UTF-8
// written out holds as U+FFFD.
TEST(XmlDocument, KeepsEveryUnitOfItsText) {
  // The value holds U+FEFF, a supplementary character stored as a surrogate pair, and the lone low
  // surrogate 0xDC00 at the end.
  const std::u16string value = std::u16string(u"x\uFEFFy \u00E9 \U0001D11E ") + char16_t(0xDC00);
  const std::u16string input = u"<a b='\u00FC'>" + value + u"</a>";
  TXMLDocument doc;
  Activate(doc, input);
  EXPECT_EQ(doc.Xml(), input);
  EXPECT_EQ(doc.Text(), input + u"\r\n");
  EXPECT_EQ(doc.DocumentElement().ChildNodes().at(0).NodeValue(), value);
  TMemoryStream saved;
  doc.SaveToStream(saved);
  // When the component is saved, U+FEFF is written as its three UTF-8 bytes and the lone surrogate
  // as EF BF BD. With no declaration the bytes are UTF-8, and no CR LF follows the last line.
  EXPECT_EQ(saved.Data(), "<a b='\xC3\xBC'>x\xEF\xBB\xBFy \xC3\xA9 \xF0\x9D\x84\x9E \xEF\xBF\xBD</a>");
}

// SetEncoding inserts a version 1.0 declaration where there is none. It rewrites an existing
// declaration in double quotes, keeping its version and standalone and replacing its encoding, and
// leaves a following stylesheet instruction where it is.
TEST(XmlDocument, EncodingDeclarationIsReplacedOrInserted) {
  struct Case { std::u16string in; std::u16string first_line; };
  const Case cases[] = {
      {u"<a/>", u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"},
      {u"<?xml version='1.1' encoding='UTF-8' standalone='yes'?><a/>",
       u"<?xml version=\"1.1\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>"},
      {u"<?xml version=\"1.0\"?><?xml-stylesheet href='s'?><a/>", u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"},
  };
  for (const Case& c : cases) {
    TXMLDocument doc;
    Activate(doc, c.in);
    doc.SetEncoding(u"ISO-8859-1");
    std::u16string text = doc.Text();
    // Only the first line, up to the first CR LF, is compared.
    EXPECT_EQ(text.substr(0, text.find(u"\r\n")), c.first_line);
    EXPECT_EQ(doc.Encoding(), u"ISO-8859-1");
    EXPECT_EQ(doc.DocumentElement().NodeName(), u"a");
  }
}

TEST(XmlDocument, RemovesChildrenAndWritesInDeclaredEncoding) {
  TXMLDocument doc;
  // The root's children are Signature, ds:Signature, the text Жé and the CDATA section, four in
  // all.
  Activate(doc, U("<r a='\u00e9\u0416'><Signature>x</Signature><ds:Signature xmlns:ds='urn:d'/>\u0416\u00e9<![CDATA[z]]></r>"));
  TXMLNode root = doc.DocumentElement();
  std::vector<TXMLNode> children = root.ChildNodes();
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(children[1].NodeName(), u"ds:Signature");
  EXPECT_EQ(children[2].NodeType(), TXMLNodeType::Text);
  root.RemoveChild(children[0]);
  EXPECT_EQ(root.ChildNodes().size(), 3u);
  doc.SetEncoding(u"ISO-8859-1");
  TMemoryStream latin1;
  doc.SaveToStream(latin1);
  // In ISO-8859-1, é is the single byte E9. Ж (U+0416, decimal 1046) has no byte there, so it is
  // written as &#1046; both in the attribute and in the text, while the single quotes and the
  // CDATA stay as written.
  EXPECT_EQ(latin1.Data(),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r a='\xE9&#1046;'><ds:Signature xmlns:ds='urn:d'/>&#1046;\xE9<![CDATA[z]]></r>");
  // Read back through its declaration.
  latin1.SetPosition(0);
  TXMLDocument back;
  // The declaration makes E9 read back as é, and the text node's Xml keeps the reference as
  // written.
  back.LoadFromStream(latin1);
  EXPECT_EQ(back.DocumentElement().ChildNodes()[1].Xml(), U("&#1046;\u00e9"));
}

// LoadLinesFromStream chooses the decoding in this order: a UTF-8 or UTF-16LE mark, then a
// declared encoding, then the ANSI code page. A lone CR becomes CR LF, and a final CR LF is added.
TEST(XmlDocument, LinesFromStreamByMarkDeclarationOrAnsi) {
  struct Case { std::string bytes; std::u16string text; };
  const Case cases[] = {
      {"\xEF\xBB\xBF<a>\xC3\xA9</a>\n", u"<a>\u00e9</a>\r\n"},
      {std::string("\xFF\xFE<\0a\0/\0>\0", 10), u"<a/>\r\n"},
      {"<?xml version='1.0' encoding='UTF-8'?>\r<a>\xC3\xA9</a>", u"<?xml version='1.0' encoding='UTF-8'?>\r\n<a>\u00e9</a>\r\n"},
      // Declared ISO-8859-1 reads as windows-1252: 0x80 is the euro sign.
      {"<?xml version='1.0' encoding='ISO-8859-1'?><a>\x80\x93\xE9</a>",
       u"<?xml version='1.0' encoding='ISO-8859-1'?><a>\u20AC\u201C\u00e9</a>\r\n"},
      {"<a>\x80\xE9</a>", u"<a>\u20AC\u00e9</a>\r\n"},  // the ANSI code page
  };
  for (const Case& c : cases) {
    TMemoryStream stream(c.bytes);
    TXMLDocument doc;
    doc.LoadLinesFromStream(stream);
    EXPECT_EQ(doc.Text(), c.text) << c.bytes;
  }
}

// Bytes handed over become the lines where they are; every break is CR LF
// after, rewritten from the end when lone breaks make the text longer.
TEST(XmlDocument, LinesFromBytesMakeEveryBreakCrLf) {
  struct Case { std::string bytes; std::u16string text; };
  const Case cases[] = {
      {"", u""},
      {"<a/>", u"<a/>\r\n"},
      {"<a>\r\n</a>\r\n", u"<a>\r\n</a>\r\n"},
      {"<a>\n\n</a>\n", u"<a>\r\n\r\n</a>\r\n"},
      {"\n<a>\rx\r\r\n\n\r</a>\r", u"\r\n<a>\r\nx\r\n\r\n\r\n\r\n</a>\r\n"},
      {"<a>\xC3\xA9\n\xE2\x82\xAC</a>", u"<a>\u00e9\r\n\u20AC</a>\r\n"},
  };
  for (const Case& c : cases) {
    // Every case runs twice, differing only in the capacity reserved before the bytes are
    // assigned: none, or 64 spare bytes.
    for (std::size_t spare : {0, 64}) {
      std::string bytes;
      bytes.reserve(c.bytes.size() + spare);
      bytes = c.bytes;
      TXMLDocument doc;
      // A CR followed by an LF is one break, and every other CR or LF is a break of its own. So
      // "\rx\r\r\n\n\r" holds five breaks, each written as CR LF. Empty bytes give empty text,
      // with no CR LF added.
      doc.LoadLinesFromBytes(std::move(bytes), "utf-8");
      EXPECT_EQ(doc.Text(), c.text) << c.bytes << " spare " << spare;
    }
  }
}

// The same bytes read as XML reads them: UTF-8 without a declaration, the
// declared ISO-8859-1 as itself, and bytes outside the encoding refused.
TEST(XmlDocument, LinesAsXmlByMarkDeclarationOrUtf8) {
  // Unlike LoadLinesFromStream, text with no declaration is read as UTF-8, so C3 AB is ë, and a
  // declared ISO-8859-1 maps 0x80 to U+0080 rather than €.
  struct Case { std::string bytes; std::u16string text; };
  const Case cases[] = {
      {"\xEF\xBB\xBF<a>\xC3\xA9</a>\n", u"<a>\u00e9</a>\r\n"},
      {std::string("\xFF\xFE<\0a\0/\0>\0", 10), u"<a/>\r\n"},
      {"<?xml version='1.0' encoding='ISO-8859-1'?><a>\x80\xE9</a>",
       u"<?xml version='1.0' encoding='ISO-8859-1'?><a>\u0080\u00e9</a>\r\n"},
      {"<a>Zo\xC3\xAB</a>", u"<a>Zo\u00eb</a>\r\n"},
  };
  for (const Case& c : cases) {
    TMemoryStream stream(c.bytes);
    TXMLDocument doc;
    doc.LoadLinesAsXml(stream);
    EXPECT_EQ(doc.Text(), c.text) << c.bytes;
  }
  // A bare E9 is not UTF-8 with or without a UTF-8 declaration, and x-none names no known
  // encoding. These messages end after the line number, with no excerpt.
  const std::pair<std::string, std::string> refused[] = {
      {"<a>\xE9</a>", "An invalid character was found in text content.\r\nLine: 1\r\n"},
      {"<?xml version='1.0' encoding='UTF-8'?><a>\xE9</a>", "An invalid character was found in text content.\r\nLine: 1\r\n"},
      {"<?xml version='1.0' encoding='x-none'?><a/>", "System does not support the specified encoding.\r\nLine: 1\r\n"},
  };
  for (const auto& [bytes, message] : refused) {
    TMemoryStream stream(bytes);
    TXMLDocument doc;
    try {
      doc.LoadLinesAsXml(stream);
      ADD_FAILURE() << "read " << bytes;
    } catch (const EDOMParseError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
    // DecodeXmlText throws the same exception type for the same bytes.
    EXPECT_THROW(DecodeXmlText(bytes), EDOMParseError);
  }
}

// Asked to, the component reads text as it came or refuses it, naming the
// byte; by default it reads on as before.
TEST(XmlDocument, LinesFromStreamRefuseMalformedText) {
  using namespace std::string_literals;
  struct Case { std::string bytes, fallback, message; };
  // Passing true refuses malformed text; the declared utf-8 wins over the windows-1252 fallback.
  // The offsets count bytes from the start, marks included: the 38-byte declaration plus "<a>"
  // puts C3 at 41, and C3 is followed by '<', so it starts no character. ED A0 80 encodes a
  // surrogate.
  const Case cases[] = {
      {"<a>50\xE9</a>", "utf-8", "The document is not UTF-8: the byte 0xE9 at byte offset 5 starts no UTF-8 character"},
      {"<?xml version='1.0' encoding='utf-8'?><a>\xC3</a>", "windows-1252", "the byte 0xC3 at byte offset 41"},
      {"\xEF\xBB\xBF<a>\xED\xA0\x80</a>", "", "the byte 0xED at byte offset 6"},  // a surrogate in UTF-8
      {"\xFF\xFE<\0\x00\xD8>\0"s, "", "The document holds a lone UTF-16 surrogate (U+D800) at byte offset 4"},
      {"\xFE\xFF\0<\xDC\x00\0>"s, "", "a lone UTF-16 surrogate (U+DC00) at byte offset 4"},
      {"\xFF\xFE\x00\xD8"s, "", "(U+D800) at byte offset 2"},  // a high surrogate at the end
  };
  for (const Case& c : cases) {
    TMemoryStream stream(c.bytes);
    TXMLDocument doc;
    try {
      doc.LoadLinesFromStream(stream, c.fallback, true);
      ADD_FAILURE() << "read: " << c.bytes;
    } catch (const EEncodingError& e) {
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
    }
    TMemoryStream again(c.bytes);
    if (c.bytes.starts_with("\xEF\xBB\xBF")) continue;  // a false mark fails either way
    // Without the third argument, the same bytes load without an exception.
    EXPECT_NO_THROW(doc.LoadLinesFromStream(again, c.fallback));
  }
  // D83D followed by DE00 forms a pair, so strict reading accepts it as U+1F600.
  TMemoryStream pair("\xFF\xFE<\0=\xD8\0\xDE>\0"s);
  TXMLDocument doc;
  doc.LoadLinesFromStream(pair, "", true);
  EXPECT_EQ(doc.Text(), u"<\U0001F600>\r\n");
  TMemoryStream latin1("<a>\xE9</a>");
  doc.LoadLinesFromStream(latin1, "iso-8859-1", true);  // every byte is a character there
  EXPECT_EQ(doc.Text(), u"<a>\u00e9</a>\r\n");
}

TEST(XmlDocument, AttributesAndValuesAsTheParserDeliversThem) {
  TXMLDocument doc;
  // In a, the entity and character references are expanded, and &#13;&#10;&#9; give CR, LF and
  // tab.
  Activate(doc, u"<r xmlns='urn:d' xmlns:p='urn:p' a='&quot;&amp;&lt;&#x41;&#13;&#10;&#9;' "
                u"b=\"x\r\n\ty\" p:c='&#x1F600;'>t\r\n&amp;&#13;u<![CDATA[&amp;\r\n]]><!--c--><p:e/></r>");
  TXMLNode root = doc.DocumentElement();
  const std::vector<TXMLAttribute> attributes = root.Attributes();
  // Attributes come back in document order, namespace declarations included, five in all.
  ASSERT_EQ(attributes.size(), 5u);
  const std::pair<std::u16string, std::u16string> expected[] = {
      {u"xmlns", u"urn:d"}, {u"xmlns:p", u"urn:p"}, {u"a", u"\"&<A\r\n\t"},
      {u"b", u"x  y"},  // literal white space: a CR LF pair counts once
      {u"p:c", u"\U0001F600"}};
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    EXPECT_EQ(attributes[i].Name, expected[i].first);
    EXPECT_EQ(attributes[i].Value, expected[i].second);
  }
  std::vector<TXMLNode> children = root.ChildNodes();
  ASSERT_EQ(children.size(), 4u);
  // In text, a literal CR LF becomes LF and &#13; gives CR, while the CDATA keeps &amp; unexpanded
  // and its CR LF. A comment's value is its text, and an element's value is empty.
  EXPECT_EQ(children[0].NodeValue(), u"t\n&\ru");
  EXPECT_EQ(children[1].NodeValue(), u"&amp;\r\n");
  EXPECT_EQ(children[2].NodeValue(), u"c");
  EXPECT_EQ(children[3].NodeValue(), u"");
  EXPECT_TRUE(children[3].Attributes().empty());
  // The default namespace applies to the root, and the p prefix resolves to urn:p on the child.
  EXPECT_EQ(root.NamespaceURI(), u"urn:d");
  EXPECT_EQ(children[3].NamespaceURI(), u"urn:p");
}

TEST(XmlDocument, AppendsElementsAttributesAndText) {
  struct Case { std::u16string in; std::u16string out; };
  const Case cases[] = {
      // A self-closing root gets an end tag; the namespace is declared once.
      {u"<r/>", u"<r><S xmlns=\"urn:s\"><V a=\"&quot;&lt;&amp;&apos;&#9;&#10;&#13;\">1 &lt; 2 &amp; 3&#13;</V></S></r>"},
      // Already in scope: no declaration.
      {u"<r xmlns='urn:s'><x/></r>",
       u"<r xmlns='urn:s'><x/><S><V a=\"&quot;&lt;&amp;&apos;&#9;&#10;&#13;\">1 &lt; 2 &amp; 3&#13;</V></S></r>"},
      // A default namespace in scope that differs is redeclared.
      {u"<r xmlns='urn:o'>t</r>",
       u"<r xmlns='urn:o'>t<S xmlns=\"urn:s\"><V a=\"&quot;&lt;&amp;&apos;&#9;&#10;&#13;\">1 &lt; 2 &amp; 3&#13;</V></S></r>"},
  };
  for (const Case& c : cases) {
    TXMLDocument doc;
    Activate(doc, c.in);
    TXMLNode root = doc.DocumentElement();
    // AddChild returns the new element. S declares urn:s only when the default namespace in scope
    // differs, and V, in the same namespace as S, needs no declaration of its own.
    TXMLNode value = root.AddChild(u"S", u"urn:s").AddChild(u"V", u"urn:s");
    value.SetAttribute(u"a", u"first");
    // The second SetAttribute replaces the first value. In attributes " < & ' tab LF CR are
    // written as references; in text only < & and CR are.
    value.SetAttribute(u"a", u"\"<&'\t\n\r");
    value.AppendText(u"1 < 2 & 3\r");
    std::u16string text = doc.Text();
    EXPECT_EQ(text, c.out + u"\r\n") << Utf16ToUtf8(c.in);
    // The appended nodes read back as they were given, and the text form parses to the same.
    std::vector<TXMLNode> signature = doc.DocumentElement().ChildNodes();
    // The appended nodes read back with their values unescaped, and the parsed text form gives the
    // same text again.
    TXMLNode v = signature.back().ChildNodes()[0];
    EXPECT_EQ(v.Attributes()[0].Value, u"\"<&'\t\n\r");
    EXPECT_EQ(v.ChildNodes()[0].NodeValue(), u"1 < 2 & 3\r");
    EXPECT_EQ(v.NamespaceURI(), u"urn:s");
    Activate(doc, text);
    EXPECT_EQ(doc.Text(), text);
  }
}

TEST(XmlDocument, SetAttributeReplacesInPlaceKeepingTheQuote) {
  TXMLDocument doc;
  Activate(doc, u"<r a='1' b=\"2\"/>");
  // The value is replaced inside the existing tag, keeping its single quote, so the apostrophe
  // becomes &apos;; b is left as it was.
  doc.DocumentElement().SetAttribute(u"a", u"it's");
  EXPECT_EQ(doc.Text(), u"<r a='it&apos;s' b=\"2\"/>\r\n");
}

TEST(XmlDocument, AppendingRefusesWhatCannotBeWritten) {
  TXMLDocument doc;
  Activate(doc, u"<r>t</r>");
  TXMLNode text = doc.DocumentElement().ChildNodes()[0];
  // A text node takes no children or attributes, and the prefix p is undeclared. After all three
  // refusals the text is unchanged.
  EXPECT_THROW(text.AddChild(u"a", u""), EXMLDocError);
  EXPECT_THROW(text.SetAttribute(u"a", u"1"), EXMLDocError);
  EXPECT_THROW(doc.DocumentElement().AddChild(u"p:a", u""), EXMLDocError);
  EXPECT_EQ(doc.Text(), u"<r>t</r>\r\n");
}

// Handing the tree over gives the engine what loading the component's text
// form gives it, down to the plain bytes it writes.
TEST(XmlDocument, HandsOverTheTreeTheTextFormWouldGive) {
  // The inputs hold a declaration with standalone, comments and instructions outside the root,
  // breaks of every kind, CDATA, internal entities, and a signature element.
  const std::u16string inputs[] = {
      u"<?xml version='1.0' standalone='yes'?>\r\n<!--c-->\n<?pi x?>\r\n<a xmlns:p='urn:p' b='x\ty\r\nz'>\r\n"
      u"  <p:c>t &amp; &#233;\r\nu\ru</p:c>\n  <![CDATA[a\r\nb]]> <d/></a>\n<!--e-->",
      u"<!DOCTYPE r [<!ENTITY e 'v'><!ENTITY m '<i>m</i>'>]><r a='&e;'>&e;&m;\u0416</r>",
      u"<r><Signature xmlns='http://www.w3.org/2000/09/xmldsig#'/></r>",
  };
  for (const std::u16string& input : inputs) {
    for (unsigned options : {0u, unsigned{TXMLDocument::poPreserveWhiteSpace}}) {
      TXMLDocument doc;
      Activate(doc, input, options);
      doc.SetEncoding(u"ISO-8859-1");
      TXMLNode root = doc.DocumentElement();
      // Removing the root's last child and setting the encoding before the handover means the
      // handed tree carries edits.
      root.RemoveChild(root.ChildNodes().back());
      std::u16string text = doc.Xml();
      TElXMLDOMDocument loaded;
      // The reference tree parses the edited Xml form from its UTF-16 units taken as raw bytes,
      // twice as many as units.
      TBytesViewStream utf16(std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * 2));
      loaded.LoadFromStream(utf16, u"ISO-8859-1", true);
      TElXMLDOMDocument handed;
      // The count is the UTF-8 size of the text as it was added, plus 2 for its CR LF, not of the
      // edited tree; afterwards the component is inactive.
      EXPECT_EQ(doc.HandOverTree(handed), Utf16ToUtf8(input).size() + 2);  // UTF-8 bytes, with the CR LF after the line
      EXPECT_FALSE(doc.Active());
      // The trees must match in their plain and canonical-with-comments output, as well as in
      // version, original encoding and standalone.
      for (TElXMLCanonicalizationMethod method : {xcmNone, xcmCanonComment}) {
        TMemoryStream expected, actual;
        loaded.SaveToStream(expected, method, u"");
        handed.SaveToStream(actual, method, u"");
        EXPECT_EQ(actual.Data(), expected.Data()) << Utf16ToUtf8(input) << " options " << options;
      }
      EXPECT_EQ(handed.FXMLVersion, loaded.FXMLVersion);
      EXPECT_EQ(handed.FOriginalEncoding, loaded.FOriginalEncoding);
      EXPECT_EQ(handed.FStandAlone, loaded.FStandAlone);
    }
  }
}

// Nodes are found in their text beyond the first thousands, past subtrees
// of every size, and written as read around what was changed.
TEST(XmlDocument, FindsNodesAcrossManySpans) {
  std::u16string input = u"<r>";
  // Each of the 3000 siblings is <e n='i'><f>x</f> </e>; the last child adds spaces around '=', an
  // é and a comment.
  for (int i = 0; i < 3000; ++i) input += u"<e n='" + Utf8ToUtf16(std::to_string(i)) + u"'><f>x</f> </e>";
  input += u"<last a = '1'>\u00E9<!--c--></last></r>";
  TXMLDocument doc;
  Activate(doc, input, TXMLDocument::poPreserveWhiteSpace);
  TXMLNode root = doc.DocumentElement();
  std::vector<TXMLNode> children = root.ChildNodes();
  ASSERT_EQ(children.size(), 3001u);
  EXPECT_EQ(children[2999].Xml(), u"<e n='2999'><f>x</f> </e>");
  EXPECT_EQ(children[3000].ChildNodes().at(1).Xml(), u"<!--c-->");
  // Only the spans of the removed element and of the changed attribute differ in the output. "a =
  // '1'" keeps its spaces and becomes "a = '2'", and every other character is written as it was
  // read.
  root.RemoveChild(children[1500]);
  children[3000].SetAttribute(u"a", u"2");
  std::u16string expected = input;
  expected.erase(expected.find(u"<e n='1500'>"), std::u16string_view(u"<e n='1500'><f>x</f> </e>").size());
  expected.replace(expected.find(u"a = '1'"), 7, u"a = '2'");
  EXPECT_EQ(doc.Xml(), expected);
}

}  // namespace
}  // namespace quelvo
