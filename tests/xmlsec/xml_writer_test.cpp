// Exact bytes of the plain and canonical writers, of subtree
// canonicalisation and of the namespace fix-up.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/stream.h"
#include "platform/unicode.h"
#include "tests/xmlsec/dom_test_util.h"
#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/dom/xml_dom_tree.h"
#include "xmlsec/dom/xml_namespace_fixup.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

// The UTF-8 byte order mark that every expected output here starts with when the save goes through
// UTF-8, which includes each case with an empty charset.
const std::string kBom = "\xEF\xBB\xBF";
// The declaration written through UTF-8: version 1.0 and the output's own encoding in lower case,
// whatever the input declared. The worked example reads ISO-8859-1 but still gets
// encoding="utf-8".
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// Parses the bytes into a new document, read as the given encoding. The CR-kept cases pass
// normalizeNEL false, and that keeps CR characters in the loaded text.
std::unique_ptr<TElXMLDOMDocument> Load(const std::string& bytes, const std::u16string& encoding = u"UTF-8",
                                        bool normalizeNEL = true) {
  auto document = std::make_unique<TElXMLDOMDocument>();
  TMemoryStream in(bytes);
  document->LoadFromStream(in, encoding, normalizeNEL);
  return document;
}

// Saves the whole document with the given method. An empty charset lets SaveToStream choose, and
// the cases show UTF-8 with a BOM even when the input was ISO-8859-1. TakeData hands back the
// written bytes.
std::string Save(TElXMLDOMDocument& document, TElXMLCanonicalizationMethod method,
                 const std::u16string& charset = u"") {
  TMemoryStream out;
  document.SaveToStream(out, method, charset);
  return out.TakeData();
}

// Widens ASCII text to UTF-16LE bytes by putting a zero byte after each char, so "<a" becomes
// "<\0a\0". This is only right for chars below 0x80.
std::string Utf16Le(const std::string& ascii) {
  std::string bytes;
  for (char ch : ascii) bytes += std::string{ch, '\0'};
  return bytes;
}

// One row of WholeDocumentBytes: input is read as encoding (with normalizeNEL), saved with method
// through charset, and must give expected byte for byte. what labels a failure.
struct SaveCase {
  const char* what;
  std::string input;
  TElXMLCanonicalizationMethod method;
  std::string expected;
  std::u16string charset = u"";
  std::u16string encoding = u"UTF-8";
  bool normalizeNEL = true;
};

TEST(XmlWriter, WholeDocumentBytes) {
  // The input carries a CR LF after its declaration, a single-quoted attribute, a character
  // reference, an entity reference and an empty-element tag. This lets one input show how each is
  // changed or kept.
  const std::string example =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<a x='1' b=\"&#233;\">T&amp;<c/></a>";
  // Canonical rows sort attributes, switch to double quotes, resolve references and expand empty
  // tags. Plain rows (xcmNone) keep the source form except for the declaration's encoding and
  // separators.
  const SaveCase cases[] = {
      {"worked example, canonical", example, xcmCanon,
       kBom + kDecl + "\n<a b=\"\xC3\xA9\" x=\"1\">T&amp;<c></c></a>", u"", u"ISO-8859-1"},
      {"worked example, charset UTF-8", example, xcmCanon,
       kBom + kDecl + "\n<a b=\"\xC3\xA9\" x=\"1\">T&amp;<c></c></a>", u"UTF-8", u"ISO-8859-1"},
      {"worked example, plain", example, xcmNone, kBom + kDecl + "\n<a x='1' b=\"&#233;\">T&amp;<c/></a>",
       u"", u"ISO-8859-1"},
      {"no declaration through UTF-8", "<a/>", xcmCanon, kBom + "<a></a>"},
      {"no declaration through an 8-bit codec", "<a/>", xcmCanon,
       "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<a></a>", u"ISO-8859-1"},
      {"UTF-16 output", "<?xml version=\"1.0\"?><a/>", xcmNone,
       "\xFF\xFE" + Utf16Le("<?xml version=\"1.0\" encoding=\"utf-16\"?><a/>"),
       u"UTF-16"},
      {"standalone kept, encoding is the output's", "<?xml version='1.0' encoding='ISO-8859-1' standalone='no'?><a/>",
       xcmCanon, kBom + "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<a></a>"},
      {"1.1 writes no declaration, comments and their line feeds",
       "<?xml version=\"1.0\"?>\n<!--c-->\n<a><!--in--></a>\n<?pi x?>", xcmCanonComment_v1_1,
       kBom + "<!--c-->\n<a><!--in--></a>\n<?pi x?>"},
      {"comments left out without comments", "<?xml version=\"1.0\"?>\n<!--c-->\n<a><!--in--></a>\n<?pi x?>",
       xcmCanon, kBom + kDecl + "\n<a></a>\n<?pi x?>"},
      {"minimal form: plain elements, canonical document level",
       "<?xml version=\"1.0\"?>\n<!--c-->\n<a b='1'><!--in--><c/></a>", xcmMinCanon,
       kBom + kDecl + "<!--c-->\n<a b='1'><!--in--><c/></a>"},
      {"line ends normalised", "<a>x\r\ny\rz</a>", xcmCanon, kBom + "<a>x\ny\nz</a>"},
      {"CR kept: canonical", "<a>x\r\ny\rz</a>", xcmCanon, kBom + "<a>x&#xD;\ny&#xD;z</a>", u"", u"UTF-8", false},
      {"CR kept: plain", "<a>x\r\ny\rz</a>", xcmNone, kBom + "<a>x\r\ny\rz</a>", u"", u"UTF-8", false},
      {"whitespace: text kept, document level only plainly", "<?xml version=\"1.0\"?>\n\n<a>\n <b/> </a>\n",
       xcmCanon, kBom + kDecl + "\n<a>\n <b></b> </a>"},
      {"whitespace at document level, plain", "<?xml version=\"1.0\"?>\n\n<a>\n <b/> </a>\n", xcmNone,
       kBom + kDecl + "\n\n<a>\n <b/> </a>\n"},
      {"attribute order and quotes, canonical", "<a b='2' a=\"1\"/>", xcmCanon, kBom + "<a a=\"1\" b=\"2\"></a>"},
      {"attribute order and quotes, plain", "<a b='2' a=\"1\"/>", xcmNone, kBom + "<a b='2' a=\"1\"/>"},
      {"canonical attribute order",
       "<r xmlns:b='urn:b' xmlns:a='urn:z'><e z='1' b:y='2' a:x='3' xmlns='urn:d' a='4' xmlns:c='urn:c'/></r>",
       xcmCanon,
       kBom + "<r xmlns:a=\"urn:z\" xmlns:b=\"urn:b\"><e xmlns=\"urn:d\" xmlns:c=\"urn:c\" a=\"4\" z=\"1\" "
              "b:y=\"2\" a:x=\"3\"></e></r>"},
      {"repeated declaration dropped canonically",
       "<a xmlns:p='urn:p' xmlns='urn:d'><b xmlns:p='urn:p' xmlns='urn:d'/><c xmlns:p='urn:q' xmlns=''/></a>",
       xcmCanon,
       kBom + "<a xmlns=\"urn:d\" xmlns:p=\"urn:p\"><b></b><c xmlns=\"\" xmlns:p=\"urn:q\"></c></a>"},
      {"repeated declaration kept plainly", "<a xmlns:p='urn:p'><b xmlns:p='urn:p'/></a>", xcmNone,
       kBom + "<a xmlns:p='urn:p'><b xmlns:p='urn:p'/></a>"},
      {"empty default declaration with nothing to undo", "<a><b xmlns=''/></a>", xcmCanon,
       kBom + "<a><b></b></a>"},
      {"references in text", "<a>&#38;&#x26;&#60;&#62;&#x1F600;&#9;&#10;&#13;&apos;&quot;&gt;\xF0\x9F\x98\x80</a>",
       xcmCanon, kBom + "<a>&amp;&amp;&lt;&gt;\xF0\x9F\x98\x80\t\n&#xD;'\"&gt;\xF0\x9F\x98\x80</a>"},
      {"references in text, plain", "<a>&#38;&#x26;&#x1F600;&gt;\xF0\x9F\x98\x80</a>", xcmNone,
       kBom + "<a>&#38;&#x26;&#x1F600;&gt;\xF0\x9F\x98\x80</a>"},
      {"references in attribute values",
       "<a v='&gt;&lt;&amp;&quot;&apos;&#9;&#10;&#13;&#34;&#x3E;\"' w=\"a>b\"/>", xcmCanon,
       kBom + "<a v=\">&lt;&amp;&quot;'&#x9;&#xA;&#xD;&quot;>&quot;\" w=\"a>b\"></a>"},
      {"literal whitespace in attribute values is read as spaces", "<a v='x\ty\nz\r\nw'/>", xcmCanon,
       kBom + "<a v=\"x y z w\"></a>"},
      {"declared defaults are normalised by their type",
       "<!DOCTYPE a [<!ENTITY s 'u\tv'><!ATTLIST a d NMTOKENS '  p \t q ' c CDATA ' \tr&#9;'>]><a e='&s;'/>", xcmCanon,
       kBom + "<a c=\"  r&#x9;\" d=\"p q\" e=\"u v\"></a>"},
      {"plain attribute escaping keeps the value's quote", "<a v='\"&apos;' w=\"'&quot;\"/>", xcmNone,
       kBom + "<a v='&quot;&apos;' w=\"'&quot;\"/>"},
      {"escaping of text", "<a>&lt;&amp;&gt;\"'\t</a>", xcmNone, kBom + "<a>&lt;&amp;&gt;\"'\t</a>"},
      {"CDATA", "<a><![CDATA[<x> & \"y\"\r\n]]></a>", xcmCanon, kBom + "<a>&lt;x&gt; &amp; \"y\"\n</a>"},
      {"CDATA, plain", "<a><![CDATA[<x> & ]]></a>", xcmNone, kBom + "<a><![CDATA[<x> & ]]></a>"},
      // The blanks after an instruction's target only separate: one space
      // in every form, none without data.
      {"instruction data after one space", "<a><?pi \t\n data  ?></a>", xcmCanon, kBom + "<a><?pi data  ?></a>"},
      {"instruction data after one space, plain", "<?pi   d?><a><?pi   ?></a>", xcmNone,
       kBom + "<?pi d?><a><?pi?></a>"},
      {"characters the charset lacks", "<a>\xE2\x82\xAC\xC3\xA9\xF0\x9F\x98\x80</a>", xcmCanon,
       "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<a>?\xE9?</a>", u"ISO-8859-1"},
      {"document type and internal entities",
       "<!DOCTYPE a [<!ENTITY e \"caf&#233; &amp; co\"><!ENTITY q 'say \"hi\" &lt;'>"
       "<!ATTLIST a d CDATA \"x&#38;y\" v CDATA \"no\">]><a v='yes' t='&q;'>&e;&q;</a>",
       xcmCanon, kBom + "<a d=\"x&amp;y\" t=\"say &quot;hi&quot; &lt;\" v=\"yes\">caf\xC3\xA9 &amp; cosay \"hi\" &lt;</a>"},
      {"document type, plain",
       "<!DOCTYPE a SYSTEM \"a.dtd\" [<!ENTITY e \"x\">]>\n<a>&e;</a>", xcmNone,
       kBom + "<!DOCTYPE a SYSTEM \"a.dtd\" [<!ENTITY e \"x\">]>\n<a>&e;</a>"},
      {"exclusive save declares what is used",
       "<a xmlns:p='urn:p' xmlns:q='urn:q' xmlns='urn:d'><p:b><c q:x='1'/></p:b></a>", xcmExclCanon,
       kBom + "<a xmlns=\"urn:d\"><p:b xmlns:p=\"urn:p\"><c xmlns:q=\"urn:q\" q:x=\"1\"></c></p:b></a>"},
  };
  // Each row loads a fresh document, so no save can affect another row.
  for (const SaveCase& c : cases) {
    auto document = Load(c.input, c.encoding, c.normalizeNEL);
    EXPECT_EQ(Save(*document, c.method, c.charset), c.expected) << c.what;
  }
}

// Canonical XML 1.1 through an 8-bit charset throws EElXMLEncodingError before any byte reaches
// the stream, so out stays empty. Through UTF-16 it succeeds: FF FE and then "<" as UTF-16LE, with
// no declaration, because the 1.1 form writes none.
TEST(XmlWriter, Version11NeedsUnicodeOutput) {
  auto document = Load("<?xml version=\"1.0\"?><a/>");
  TMemoryStream out;
  try {
    // ISO-8859-1 is the charset that must be refused here.
    document->SaveToStream(out, xcmCanon_v1_1, u"ISO-8859-1");
    FAIL() << "saved";
  } catch (const EElXMLEncodingError& e) {
    EXPECT_EQ(e.Message(), "Canonical form must be encoded in UTF-8");
  }
  EXPECT_EQ(out.Data(), "");
  // Only four bytes are compared: the UTF-16LE mark and the first unit, which shows the
  // declaration is left out.
  EXPECT_EQ(Save(*document, xcmCanon_v1_1, u"utf-16").substr(0, 4), std::string("\xFF\xFE<\0", 4));
}

// With the caller's codec, the codec's own SetWriteBOM(false) decides, so no BOM is written. The
// codec is left without a stream after each save, so the same codec writes identical bytes a
// second time. The overload with no codec still writes the BOM.
TEST(XmlWriter, CallersCodecDecidesTheByteOrderMarkAndStaysUsable) {
  auto document = Load("<?xml version=\"1.0\"?><a/>");
  TElXMLUTF8Codec codec;
  codec.SetWriteBOM(false);
  TMemoryStream first, second;
  document->SaveToStream(first, xcmNone, &codec);
  document->SaveToStream(second, xcmNone, &codec);
  EXPECT_EQ(first.Data(), kDecl + "<a/>");
  EXPECT_EQ(second.Data(), first.Data());
  // The save detaches its stream from the codec before returning.
  EXPECT_EQ(codec.Stream(), nullptr);
  TMemoryStream plain;
  document->SaveToStream(plain);
  EXPECT_EQ(plain.Data(), kBom + kDecl + "<a/>");
}

// Values set by program: CR escaped in the plain form too, and the quote
// the value is written with is always escaped.
TEST(XmlWriter, ProgramSetAttributeValues) {
  // A value set by program is escaped for the quote it is written with. v was parsed with single
  // quotes, so ' becomes &apos; and " becomes &quot;. The new attribute w gets double quotes. CR
  // is written as &#xD; in both the plain and the canonical form.
  auto document = Load("<a v='x'/>");
  TElXMLDOMElement* a = document->DocumentElement();
  a->GetAttributeNode(u"v")->SetValue(u"it's\r\"x\"");
  a->SetAttribute(u"w", u"1\r2");
  EXPECT_EQ(a->OuterXML(), u"<a v='it&apos;s&#xD;&quot;x&quot;' w=\"1&#xD;2\"/>");
  // The canonical form uses double quotes, so the ' in v is left as it stands.
  EXPECT_EQ(Save(*document, xcmCanon), kBom + "<a v=\"it's&#xD;&quot;x&quot;\" w=\"1&#xD;2\"></a>");
}

TEST(XmlWriter, SubtreeInheritsDeclarationsAndXmlAttributes) {
  // The subtree p:e sits under m and r. The test checks that the canonical forms bring in
  // declarations from the left-out ancestors (the nearest one wins), the xml: attributes, and m's
  // DTD default for xml:space.
  auto document = Load(
      "<!DOCTYPE r [<!ATTLIST m xml:space CDATA 'preserve'>]>"
      "<!--before--><r xmlns='urn:d' xmlns:p='urn:p' xmlns:q='urn:q' xml:lang='en' xml:base='http://b/'>"
      "<m xmlns:p='urn:p2'><p:e q:a='1' xml:lang='fr'><!--c--><f xmlns=''/></p:e></m></r><!--after-->");
  // Walks r > m > p:e; As returns null for a node that is not an element, which the ASSERT guards.
  auto* e = document->DocumentElement()->FirstChild()->FirstChild()->As<TElXMLDOMElement>();
  ASSERT_NE(e, nullptr);
  // Inclusive form: p is bound to urn:p2 from m, not urn:p from r. xml:lang='fr' is the element's
  // own and overrides r's 'en'. f keeps xmlns="" because the default urn:d is in scope on the
  // output's top element.
  EXPECT_EQ(Utf16ToUtf8(e->GetOuterXMLCanonical(xcmCanon)),
            "<p:e xmlns=\"urn:d\" xmlns:p=\"urn:p2\" xmlns:q=\"urn:q\" xml:base=\"http://b/\" xml:lang=\"fr\" "
            "xml:space=\"preserve\" q:a=\"1\"><f xmlns=\"\"></f></p:e>");
  // The comment form differs only by the <!--c--> child.
  EXPECT_EQ(Utf16ToUtf8(e->GetOuterXMLCanonical(xcmCanonComment)),
            "<p:e xmlns=\"urn:d\" xmlns:p=\"urn:p2\" xmlns:q=\"urn:q\" xml:base=\"http://b/\" xml:lang=\"fr\" "
            "xml:space=\"preserve\" q:a=\"1\"><!--c--><f xmlns=\"\"></f></p:e>");
  // Exclusive: only what is visibly used, no xml: attributes from above.
  EXPECT_EQ(Utf16ToUtf8(e->GetOuterXMLCanonical(xcmExclCanon)),
            "<p:e xmlns:p=\"urn:p2\" xmlns:q=\"urn:q\" xml:lang=\"fr\" q:a=\"1\"><f></f></p:e>");
  // Naming #default and q as inclusive prefixes brings back xmlns="urn:d" on p:e, and with it f's
  // xmlns="" that undoes it.
  EXPECT_EQ(Utf16ToUtf8(e->GetOuterXMLCanonical(xcmExclCanon, u"#default q")),
            "<p:e xmlns=\"urn:d\" xmlns:p=\"urn:p2\" xmlns:q=\"urn:q\" xml:lang=\"fr\" q:a=\"1\">"
            "<f xmlns=\"\"></f></p:e>");
  // A reference node higher up still gives the nearest declarations.
  EXPECT_EQ(Utf16ToUtf8(e->GetOuterXMLCanonical(xcmCanon, document->DocumentElement())),
            "<p:e xmlns=\"urn:d\" xmlns:p=\"urn:p\" xmlns:q=\"urn:q\" xml:base=\"http://b/\" xml:lang=\"fr\" "
            "q:a=\"1\"><f xmlns=\"\"></f></p:e>");
  // The document element with the document as reference: top-level comments too.
  EXPECT_EQ(Utf16ToUtf8(document->DocumentElement()->GetOuterXMLCanonical(xcmCanonComment)).substr(0, 14),
            "<!--before-->\n");
  // Plain: the element as it stands.
  EXPECT_EQ(Utf16ToUtf8(e->GetOuterXMLCanonical(xcmNone)),
            "<p:e q:a='1' xml:lang='fr'><!--c--><f xmlns=''/></p:e>");
}

// Canonical XML 1.0 carries every xml: attribute of the left-out ancestors
// onto a subset's top element, not only xml:lang, xml:space and xml:base: an
// xml:id or xml:foo added above a signed element must change its digest.
TEST(XmlWriter, SubtreeInheritsEveryXmlAttributeIn10) {
  // The attributes are xml:id and xml:foo on r, a closer xml:foo on m, and a DTD default xml:bar
  // on m whose &#x41; is resolved to A. They show that every xml: attribute is inherited in 1.0.
  auto document = Load(
      "<!DOCTYPE r [<!ATTLIST m xml:bar CDATA 'd&#x41;'>]>"
      "<r xml:id='root' xml:foo='far' xml:lang='en'><m xml:foo='near'><e xml:id='own' a='1'/></m></r>");
  auto* m = document->DocumentElement()->FirstChild()->As<TElXMLDOMElement>();
  auto* e = m->FirstChild()->As<TElXMLDOMElement>();
  // For e, the nearest value of each name is used: its own xml:id, m's xml:foo and xml:bar, and
  // r's xml:lang. The attribute a comes first because it has no namespace and sorts before the xml
  // namespace.
  EXPECT_EQ(Utf16ToUtf8(e->GetOuterXMLCanonical(xcmCanon)),
            "<e a=\"1\" xml:bar=\"dA\" xml:foo=\"near\" xml:id=\"own\" xml:lang=\"en\"></e>");
  // For m as the subset top, r's xml:id='root' is inherited. e, inside the subset, keeps only its
  // own attributes.
  EXPECT_EQ(Utf16ToUtf8(m->GetOuterXMLCanonical(xcmCanonComment)),
            "<m xml:bar=\"dA\" xml:foo=\"near\" xml:id=\"root\" xml:lang=\"en\">"
            "<e a=\"1\" xml:id=\"own\"></e></m>");
  // The exclusive form inherits no xml: attribute, so only e's own attributes remain.
  EXPECT_EQ(Utf16ToUtf8(e->GetOuterXMLCanonical(xcmExclCanon)), "<e a=\"1\" xml:id=\"own\"></e>");
}

// Canonical XML 1.1 inherits xml:lang and xml:space only, and joins the
// xml:base values of the left-out ancestors and the element's own.
TEST(XmlWriter, Subtree11JoinsXmlBaseAndLeavesXmlIdOut) {
  auto document = Load(
      "<!DOCTYPE r [<!ATTLIST m xml:space CDATA 'preserve'>]>"
      "<r xml:base='http://e.org/a/b/' xml:id='root' xml:foo='far' xml:lang='en'>"
      "<m xml:base='c/d'><e xml:base='../f' xml:id='own'/><g/></m></r>");
  auto* m = document->DocumentElement()->FirstChild()->As<TElXMLDOMElement>();
  auto* e = m->FirstChild()->As<TElXMLDOMElement>();
  auto* g = e->NextSibling()->As<TElXMLDOMElement>();
  // xml:id stays only because it is e's own. r's xml:foo and xml:id are not inherited in 1.1,
  // while xml:lang and m's default xml:space are.
  EXPECT_EQ(Utf16ToUtf8(e->GetOuterXMLCanonical(xcmCanon_v1_1)),
            "<e xml:base=\"http://e.org/a/b/f\" xml:id=\"own\" xml:lang=\"en\" xml:space=\"preserve\"></e>");
  // g has no xml:base of its own, so it gets the joined value of its left-out ancestors.
  EXPECT_EQ(Utf16ToUtf8(g->GetOuterXMLCanonical(xcmCanonComment_v1_1)),
            "<g xml:base=\"http://e.org/a/b/c/d\" xml:lang=\"en\" xml:space=\"preserve\"></g>");
  // Inside the subset, e's xml:base stays relative, as written; joining only applies to the
  // subset's top element.
  EXPECT_EQ(Utf16ToUtf8(m->GetOuterXMLCanonical(xcmCanon_v1_1)),
            "<m xml:base=\"http://e.org/a/b/c/d\" xml:lang=\"en\" xml:space=\"preserve\">"
            "<e xml:base=\"../f\" xml:id=\"own\"></e><g></g></m>");
  // 1.0 copies the nearest value as it stands.
  EXPECT_EQ(Utf16ToUtf8(g->GetOuterXMLCanonical(xcmCanon)),
            "<g xml:base=\"c/d\" xml:foo=\"far\" xml:id=\"root\" xml:lang=\"en\" xml:space=\"preserve\"></g>");
}

// Elements made by program carry namespace URIs without declarations. The
// writers declare them without touching the tree; FixNamespaces and
// DeclareNamespaces put the declarations in the tree.
TEST(XmlWriter, ProgramMadeElementsAreDeclaredWithoutChangingTheTree) {
  // The root's default namespace urn:doc and its binding of p to urn:other both differ from the
  // signature namespace urn:sig. Any program-made element therefore needs a declaration of its
  // own.
  auto document = Load("<doc xmlns='urn:doc' xmlns:p='urn:other'><x/></doc>");
  TElXMLDOMElement* root = document->DocumentElement();
  TElXMLDOMElement* signature = document->CreateElementNS(u"urn:sig", u"Signature");
  TElXMLDOMElement* info = document->CreateElementNS(u"urn:sig", u"SignedInfo");
  // The qualified name p:Item clashes with p, which is bound in scope to urn:other. The expected
  // outputs write it without a prefix, under the default urn:sig.
  TElXMLDOMElement* item = document->CreateElementNS(u"urn:sig", u"p:Item");
  signature->AppendChild(info);
  info->AppendChild(item);
  root->AppendChild(signature);
  item->SetAttributeNS(u"urn:attr", u"a:at", u"v");

  // The tree's picture before any write. Both rounds compare against it to show that writing adds
  // no declarations to the tree and renames no elements.
  const std::string tree = testing::Picture(document.get());
  const std::string canonical =
      kBom + "<doc xmlns=\"urn:doc\" xmlns:p=\"urn:other\"><x></x><Signature xmlns=\"urn:sig\"><SignedInfo>"
             "<Item xmlns:a=\"urn:attr\" a:at=\"v\"></Item></SignedInfo></Signature></doc>";
  // Two rounds, so a write that changed state would show up in the second one.
  for (int round = 0; round < 2; ++round) {
    // The declaration Signature gets makes Item take the default namespace.
    EXPECT_EQ(Utf16ToUtf8(info->GetOuterXMLCanonical(xcmCanon, u"", signature)),
              "<SignedInfo xmlns=\"urn:sig\" xmlns:p=\"urn:other\"><Item xmlns:a=\"urn:attr\" a:at=\"v\"></Item>"
              "</SignedInfo>");
    // Exclusive drops xmlns:p, which nothing in the subtree uses visibly.
    EXPECT_EQ(Utf16ToUtf8(info->GetOuterXMLCanonical(xcmExclCanon, u"", signature)),
              "<SignedInfo xmlns=\"urn:sig\"><Item xmlns:a=\"urn:attr\" a:at=\"v\"></Item></SignedInfo>");
    EXPECT_EQ(Save(*document, xcmCanon), canonical);
    // The plain form puts the added declaration after the element's own attributes, as in a:at
    // then xmlns:a. The canonical form sorts declarations first.
    EXPECT_EQ(Utf16ToUtf8(signature->OuterXML()),
              "<Signature xmlns=\"urn:sig\"><SignedInfo><Item a:at=\"v\" xmlns:a=\"urn:attr\"/></SignedInfo>"
              "</Signature>");
    // Written alone, SignedInfo declares what its ancestor would.
    EXPECT_EQ(Utf16ToUtf8(info->OuterXML()),
              "<SignedInfo xmlns=\"urn:sig\"><Item a:at=\"v\" xmlns:a=\"urn:attr\"/></SignedInfo>");
    // These saves are not compared; they only need to leave the tree as the picture shows.
    Save(*document, xcmNone);
    Save(*document, xcmExclCanonComment);
    EXPECT_EQ(testing::Picture(document.get()), tree) << "round " << round;
  }

  // In the tree, SignedInfo first, as the signer does: both elements keep
  // the declaration; superfluous canonically, written plainly.
  DeclareNamespaces(info, signature);
  // After DeclareNamespaces, both Signature and SignedInfo hold the default declaration urn:sig as
  // a real attribute.
  EXPECT_EQ(signature->GetAttribute(u"xmlns:"), u"urn:sig");
  EXPECT_EQ(info->GetAttribute(u"xmlns:"), u"urn:sig");
  // DeclareNamespaces also renames Item in the tree, dropping the clashing prefix.
  EXPECT_EQ(item->TagName(), u"Item");
  // Canonical bytes are unchanged, because SignedInfo's declaration repeats its parent's and the
  // canonical form drops it. The plain form writes it.
  EXPECT_EQ(Save(*document, xcmCanon), canonical);
  EXPECT_EQ(Utf16ToUtf8(signature->OuterXML()),
            "<Signature xmlns=\"urn:sig\"><SignedInfo xmlns=\"urn:sig\"><Item a:at=\"v\" xmlns:a=\"urn:attr\"/>"
            "</SignedInfo></Signature>");
}

// What a writer works out on the side is what the fix-up leaves in the tree
// when it runs on every element in document order: the same bytes in every
// form, for trees where declarations, renaming and namespaces interact.
TEST(XmlWriter, DeclarationsOnTheSideMatchTheFixUpInTheTree) {
  // build applies the same program changes to each copy. plain is the expected plain form of the
  // document element from the copy that was not fixed up.
  struct Case {
    const char* what;
    const char* input;
    void (*build)(TElXMLDOMDocument&);
    const char* plain;  // the document element, plainly
  };
  const Case cases[] = {
      {"no namespace under a default declared by the fix-up", "<r/>",
       [](TElXMLDOMDocument& d) {
         // KeyInfo is in a different namespace from its parent EncryptedData. KeyName, made with
         // CreateElement, is expected to be written with xmlns="urn:enc".
         TElXMLDOMElement* data = d.CreateElementNS(u"urn:enc", u"EncryptedData");
         TElXMLDOMElement* info = d.CreateElementNS(u"urn:sig", u"KeyInfo");
         data->AppendChild(info);
         d.DocumentElement()->AppendChild(data);
         info->AppendChild(d.CreateElement(u"KeyName"));
       },
       "<r><EncryptedData xmlns=\"urn:enc\"><KeyInfo xmlns=\"urn:sig\"><KeyName xmlns=\"urn:enc\"/></KeyInfo>"
       "</EncryptedData></r>"},
      {"prefixes declared where used, attributes too", "<r xmlns='urn:d'/>",
       [](TElXMLDOMDocument& d) {
         // Body shares urn:s with Env but has no prefix. The expected form writes it as s:Body,
         // reusing Env's declared s. x matches r's default and needs no declaration.
         TElXMLDOMElement* env = d.CreateElementNS(u"urn:s", u"s:Env");
         TElXMLDOMElement* body = d.CreateElementNS(u"urn:s", u"Body");
         body->SetAttributeNS(u"urn:u", u"u:Id", u"b1");
         env->AppendChild(body);
         body->AppendChild(d.CreateElementNS(u"urn:d", u"x"));
         d.DocumentElement()->AppendChild(env);
       },
       "<r xmlns='urn:d'><s:Env xmlns:s=\"urn:s\"><s:Body u:Id=\"b1\" xmlns:u=\"urn:u\"><x/></s:Body></s:Env></r>"},
      {"an own declaration that no longer matches is overwritten", "<r xmlns:q='urn:old'><q:e/></r>",
       [](TElXMLDOMDocument& d) {
         // e's own declaration of q still says urn:old while its namespace is changed to urn:new.
         // The expected form replaces the declaration's value instead of adding a second one.
         auto* e = d.DocumentElement()->FirstChild()->As<TElXMLDOMElement>();
         e->SetAttributeNS(kXmlnsNamespaceURI, u"xmlns:q", u"urn:old");
         e->SetNamespaceURI(u"urn:new");
       },
       "<r xmlns:q='urn:old'><q:e xmlns:q=\"urn:new\"/></r>"},
  };
  for (const Case& c : cases) {
    // Two loads of the same input: sideways is only written, and inTree gets the fix-up in its
    // tree.
    auto sideways = Load(c.input);
    auto inTree = Load(c.input);
    c.build(*sideways);
    c.build(*inTree);
    // The first callback runs FixNamespaces on each element it reaches and returns true only for
    // elements; the second callback does nothing.
    TElXMLDOMTree::Walk(inTree->DocumentElement(), [](TElXMLDOMNode* node) {
      if (auto* e = node->As<TElXMLDOMElement>()) e->FixNamespaces();
      return node->NodeType() == ntElement;
    }, [](TElXMLDOMNode*) {});
    // Picture taken before the saves, to show that writing sideways leaves its tree as it was.
    const std::string tree = testing::Picture(sideways.get());
    EXPECT_EQ(Utf16ToUtf8(sideways->DocumentElement()->OuterXML()), c.plain) << c.what;
    // Four forms are compared: plain, inclusive, exclusive, and 1.1 with comments.
    for (TElXMLCanonicalizationMethod method : {xcmNone, xcmCanon, xcmExclCanon, xcmCanonComment_v1_1})
      EXPECT_EQ(Save(*sideways, method), Save(*inTree, method)) << c.what << ", method " << method;
    EXPECT_EQ(Utf16ToUtf8(sideways->DocumentElement()->OuterXML()),
              Utf16ToUtf8(inTree->DocumentElement()->OuterXML())) << c.what;
    EXPECT_EQ(testing::Picture(sideways.get()), tree) << c.what;
  }
}

// Many declarations in scope: each name is looked up in the writer's scope,
// not by scanning every ancestor's attributes. Before, this shape (a root
// with 40,000 declarations over 40,000 children) took minutes to write; its
// ctest timeout catches a return of that.
TEST(XmlWriterBounded, ManyDeclarationsInScope) {
  // 40,000 prefixes p0..p39999 are bound to urn:0..urn:6 by i % 7, plus a default. Even children
  // use prefix p<i> and odd ones no prefix.
  constexpr int kCount = 40000;
  std::string input = "<r xmlns='urn:d'";
  for (int i = 0; i < kCount; ++i) input += " xmlns:p" + std::to_string(i) + "='urn:" + std::to_string(i % 7) + "'";
  input += ">";
  // Even i gives <p<i>:b q='1'/>, odd i gives <b/>, so child 0 is p0:b and child 1 is b.
  for (int i = 0; i < kCount; ++i) input += i % 2 ? "<b/>" : "<p" + std::to_string(i) + ":b q='1'/>";
  input += "</r>";
  auto document = Load(input);
  TElXMLDOMElement* root = document->DocumentElement();
  // One element made by program, whose declaration the writers supply.
  TElXMLDOMElement* made = document->CreateElementNS(u"urn:new", u"n:made");
  // n:made in urn:new has no declaration anywhere, so each writer must declare n on it.
  root->AppendChild(made);

  std::string plain = Save(*document, xcmNone);
  EXPECT_NE(plain.find("<p0:b q='1'/><b/>"), std::string::npos);
  EXPECT_TRUE(plain.ends_with("<b/><n:made xmlns:n=\"urn:new\"/></r>"));
  std::string canonical = Save(*document, xcmCanon);
  EXPECT_NE(canonical.find("<p0:b q=\"1\"></p0:b><b></b>"), std::string::npos);
  EXPECT_TRUE(canonical.ends_with("<b></b><n:made xmlns:n=\"urn:new\"></n:made></r>"));
  std::string exclusive = Save(*document, xcmExclCanon);
  // Exclusive declares each prefix on the element that uses it, so p0:b gets xmlns:p0="urn:0" (0 %
  // 7 = 0).
  EXPECT_NE(exclusive.find("<p0:b xmlns:p0=\"urn:0\" q=\"1\"></p0:b><b></b>"), std::string::npos);
  // A subtree inherits every declaration in scope.
  std::string subtree = Utf16ToUtf8(made->GetOuterXMLCanonical(xcmCanon));
  // The subtree's top element takes every declaration in scope, sorted by prefix: the default
  // first, then n, p0, p1 and so on.
  EXPECT_EQ(subtree.find("<n:made xmlns=\"urn:d\" xmlns:n=\"urn:new\" xmlns:p0=\"urn:0\" xmlns:p1=\"urn:1\""), 0u);
  // The writes put no declaration of n on the root, and made gains no attributes.
  EXPECT_FALSE(root->LastAttribute()->IsNamespaceDeclaration() && root->LastAttribute()->LocalName() == u"n");
  EXPECT_FALSE(made->HasAttributes());
}

}  // namespace
}  // namespace quelvo
