#include <gtest/gtest.h>

#include "platform/unicode.h"
#include "x509cert/node_text.h"

namespace quelvo {
namespace {

TXMLNode Root(TXMLDocument& doc, std::u16string_view text) {
  doc.AddLine(text);
  doc.SetActive(true);
  return doc.DocumentElement();
}

TEST(NodeText, BothSerialisersOnTheCasesThatTellThemApart) {
  struct Case { std::u16string in, canonical, compact; };
  const Case cases[] = {
      {u"<r/>", u"<r></r>", u"<r/>"},
      {u"<r><e/><t>x</t><e a='1'></e></r>", u"<r><e></e><t>x</t><e a=\"1\"></e></r>",
       u"<r><e/><t>x</t><e a=\"1\"/></r>"},
      // Quotation marks escaped, "&" and "<" not; a CR LF pair, a tab and a
      // lone LF each become one space.
      {u"<r v='a\"b &amp; &lt;c&#13;&#10;d&#9;e&#10;f'/>", u"<r v=\"a&quot;b & <c d e f\"></r>",
       u"<r v=\"a&quot;b & <c d e f\"/>"},
      // Declarations first whatever their names; each list without regard to case.
      {u"<r b='2' xmlns:z='urn:z' C='3' a='1' xmlns='urn:d'/>",
       u"<r xmlns:z=\"urn:z\" xmlns=\"urn:d\" a=\"1\" b=\"2\" C=\"3\"></r>",
       u"<r xmlns:z=\"urn:z\" xmlns=\"urn:d\" a=\"1\" b=\"2\" C=\"3\"/>"},
      // Text line ends as LF, text unescaped.
      {u"<t>a&#13;&#10;b&#13;c &amp; &lt;</t>", u"<t>a\nb\nc & <</t>", u"<t>a\nb\nc & <</t>"},
      // Mixed content keeps its text and drops comments; CDATA is text.
      {u"<r>x<!--c--><e/>y<![CDATA[<z>]]></r>", u"<r>x<e></e>y<z></r>", u"<r>x<e/>y<z></r>"},
  };
  for (const Case& c : cases) {
    TXMLDocument doc;
    TXMLNode root = Root(doc, c.in);
    EXPECT_EQ(NodeToCanonicalText(root), c.canonical) << Utf16ToUtf8(c.in);
    EXPECT_EQ(NodeToCompactText(root), c.compact) << Utf16ToUtf8(c.in);
  }
}

TEST(NodeText, AttributeListDropsOnlyExactRepeats) {
  // Names that differ only in case are two attributes, both kept; any name
  // that starts with "xmlns" in any case goes with the declarations.
  TXMLDocument doc;
  EXPECT_EQ(WriteAttributes(Root(doc, u"<r b='1' B='1' XMLNSz='u' xmlnsa='u'/>")),
            u" xmlnsa=\"u\" XMLNSz=\"u\" B=\"1\" b=\"1\"");
  TXMLDocument none;
  EXPECT_EQ(WriteAttributes(Root(none, u"<r/>")), u"");
}

TEST(NodeText, EscapingAndLineBreakRules) {
  EXPECT_EQ(EscapeAttributeValue(u"\"\t\r\n\r\n\r<&>"), u"&quot;    <&>");
  EXPECT_EQ(NormalizeLineBreaks(u"a\r\nb\rc\nd\n\r"), u"a\nb\nc\nd\n\n");
}

TEST(NodeText, DeepDocumentsDoNotExhaustTheStack) {
  std::u16string deep;
  for (int i = 0; i < 9000; ++i) deep += u"<a>";
  for (int i = 0; i < 9000; ++i) deep += u"</a>";
  TXMLDocument doc;
  TXMLNode root = Root(doc, deep);
  std::u16string compact = NodeToCompactText(root);
  EXPECT_EQ(compact.size(), 8999u * 7 + 4);
}

}  // namespace
}  // namespace quelvo
