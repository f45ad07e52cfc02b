/*
 * Tests the CFE signing calls of TX509Signer with a certificate loaded from a PKCS #12 fixture and
 * a fixed UTC clock, so the TmstFirma value is known in advance. Each test parses a fresh
 * TXMLDocument from text and signs it with SignXmlEFact, SignXmlEFactText or SignXmlDGI. It then
 * compares only the text before the xmldsig Signature element, plus a few markers, so the
 * signature bytes never have to be spelled out. OneLineXml, the line-break flattener, is checked
 * on its own in both of its modes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/unicode.h"
#include "tests/platform/test_files.h"
#include "x509cert/internal/one_line_xml.h"
#include "x509cert/x509_signer.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

using testing::FixturePath;

// Shared by the CFE tests: each helper parses a new TXMLDocument from the given text, so signer_
// is the only state carried from one call to the next.
class CfeSigning : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT_TRUE in SetUp stops the test when the PFX cannot be opened with the fixture password,
    // so no test goes on to sign without a certificate.
    ASSERT_TRUE(certificate_.LoadFromPfx(Utf8ToUtf16(FixturePath("signer.p12")), u"quelvo-test"));
    // The certificate must be loaded before it is assigned here; BadInputRaises later replaces it
    // with one that has no private key.
    signer_.AssignX509Certificate(certificate_, true, false);
    // A fixed clock makes every TmstFirma value the same, so the expected strings can hold it
    // literally and signing the same text twice can give equal results.
    signer_.SetUtcClock([] { return CivilTime{2020, 3, 5, 14, 7, 9}; });
  }

  // options goes to SetParseOptions before the text is added: 0 is the default, and
  // poPreserveWhiteSpace keeps indentation in the signed text (see ResultIsOneLineAndRepeatable).
  std::string EFact(const std::string& document, unsigned options = 0) {
    TXMLDocument xml;
    xml.SetParseOptions(options);
    xml.AddLine(Utf8ToUtf16(document));
    return Utf16ToUtf8(signer_.SignXmlEFact(xml));
  }
  // Uses the default parse options; SignXmlDGI does its own flattening before signing.
  std::string DGI(const std::string& document) {
    TXMLDocument xml;
    xml.AddLine(Utf8ToUtf16(document));
    return Utf16ToUtf8(signer_.SignXmlDGI(xml));
  }
  // The text before the signature, and the element that holds the signature.
  static std::string BeforeSignature(const std::string& text) {
    // If the marker is absent, find returns npos and substr(0, npos) returns the whole text, so a
    // missing signature shows up as a mismatch, not as a crash.
    return text.substr(0, text.find("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"));
  }

  TX509Certificate certificate_;
  TX509Signer signer_;
};

// The same marker BeforeSignature cuts at; the tests use it to check that a signature was written
// and to count signatures.
constexpr char kSignatureStart[] = "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">";

// Each case pairs a whole input with the text expected up to the Signature element, so it checks
// where TmstFirma was inserted, which prefix it got, and which element received the signature.
TEST_F(CfeSigning, StampsTmstFirmaWithTheElementsPrefixUnlessPresent) {
  struct Case {
    const char* name;
    std::string in, before_signature;
  };
  // In the envelope cases only unprefixed CFE children count, the last of them holds the
  // signature, and no stamp is added; under CFE_Adenda the stamp goes into the CFE's first child.
  const Case cases[] = {
      {"default namespace",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CFE xmlns=\"http://cfe.dgi.gub.uy\" version=\"1.0\">\n"
       "\t<eTck>\n\t\t<Encabezado>\u00D1and\u00FA</Encabezado>\n\t</eTck>\n</CFE>\n",
       "<CFE xmlns=\"http://cfe.dgi.gub.uy\" version=\"1.0\"><eTck><TmstFirma>2020-03-05T14:07:09Z</TmstFirma>"
       "<Encabezado>\u00D1and\u00FA</Encabezado></eTck>"},
      {"prefixed",
       "<ns0:CFE xmlns:ns0=\"http://cfe.dgi.gub.uy\"><ns0:eFact><ns0:Encabezado/></ns0:eFact></ns0:CFE>",
       "<ns0:CFE xmlns:ns0=\"http://cfe.dgi.gub.uy\"><ns0:eFact><ns0:TmstFirma>2020-03-05T14:07:09Z"
       "</ns0:TmstFirma><ns0:Encabezado/></ns0:eFact>"},
      {"existing stamp, by local name in the element's namespace",
       "<CFE xmlns=\"urn:c\" xmlns:c=\"urn:c\"><eTck><c:TmstFirma>2019-01-01T00:00:00Z</c:TmstFirma></eTck></CFE>",
       "<CFE xmlns=\"urn:c\" xmlns:c=\"urn:c\"><eTck><c:TmstFirma>2019-01-01T00:00:00Z</c:TmstFirma></eTck>"},
      {"envelope: no stamp; the last CFE is signed, a prefixed one does not count",
       "<EnvioCFE><Caratula/><CFE n=\"1\"><eTck/></CFE><CFE n=\"2\"><eTck/></CFE><x:CFE xmlns:x=\"urn:x\"/></EnvioCFE>",
       "<EnvioCFE><Caratula/><CFE n=\"1\"><eTck/></CFE><CFE n=\"2\"><eTck/>"},
      {"envelope with a prefixed cover: no stamp",
       "<D:EnvioCFE xmlns:D=\"urn:d\"><D:Caratula/><CFE><eTck/></CFE></D:EnvioCFE>",
       "<D:EnvioCFE xmlns:D=\"urn:d\"><D:Caratula/><CFE><eTck/>"},
      {"CFE_Adenda: the stamp goes into its CFE's document-type element",
       "<CFE_Adenda xmlns=\"urn:c\"><CFE><eTck><N/></eTck></CFE><Adenda>x</Adenda></CFE_Adenda>",
       "<CFE_Adenda xmlns=\"urn:c\"><CFE><eTck><TmstFirma>2020-03-05T14:07:09Z</TmstFirma><N/></eTck>"},
      {"envelope whose CFE are all prefixed: the root is signed",
       "<EnvioCFE xmlns:x=\"urn:x\"><Caratula/><x:CFE/></EnvioCFE>",
       "<EnvioCFE xmlns:x=\"urn:x\"><Caratula/><x:CFE/>"},
  };
  for (const Case& c : cases) {
    std::string out = EFact(c.in);
    EXPECT_EQ(BeforeSignature(out), c.before_signature) << c.name;
    // No tab, CR or LF may remain anywhere in the result, the signature included, whatever the
    // input's own line ends were.
    EXPECT_EQ(out.find_first_of("\t\r\n"), std::string::npos) << c.name;
    EXPECT_NE(out.find(kSignatureStart), std::string::npos) << c.name;
  }
}

// Signing the same text twice gives equal output only because the clock is fixed; a changing
// TmstFirma would change the digest.
TEST_F(CfeSigning, ResultIsOneLineAndRepeatable) {
  const std::string doc =
      "<?xml version=\"1.0\"?>\r\n<CFE xmlns=\"http://cfe.dgi.gub.uy\">\r\n  <eTck>\r\n    <A>1</A>\r\n  </eTck>\r\n</CFE>";
  // With whitespace preserved, each CRLF-plus-spaces run loses only its break: the CRLF and two
  // spaces before <eTck> become two spaces.
  std::string first = EFact(doc, TXMLDocument::poPreserveWhiteSpace);
  EXPECT_EQ(first, EFact(doc, TXMLDocument::poPreserveWhiteSpace));
  // The XML declaration of the input is not carried into the result.
  EXPECT_EQ(first.find("<?xml"), std::string::npos);
  EXPECT_TRUE(first.starts_with("<CFE xmlns=\"http://cfe.dgi.gub.uy\">  <eTck><TmstFirma>")) << first;
  EXPECT_TRUE(first.ends_with("</X509Certificate></X509Data></KeyInfo></Signature></CFE>"));
  // Indentation made of spaces is signed and kept; only its line breaks go.
  EXPECT_NE(first.find("</TmstFirma>    <A>1</A>  </eTck>"), std::string::npos) << first;
  // Under the default options, indentation-only text is dropped entirely, so the elements touch.
  EXPECT_NE(EFact(doc).find("</TmstFirma><A>1</A></eTck>"), std::string::npos);
}

TEST_F(CfeSigning, LineBreaksInContentStayAsReferences) {
  // Raw LF and tab in content become &#10; and &#9;, and existing references such as &#13; are
  // left as written.
  std::string out = EFact("<CFE><eTck><Dir a=\"1&#10;2\">Calle 1\nApto\t2&#13;</Dir></eTck></CFE>");
  EXPECT_NE(out.find("<Dir a=\"1&#10;2\">Calle 1&#10;Apto&#9;2&#13;</Dir>"), std::string::npos) << out;
}

// A root with a signature child makes SignXmlEFact return the document's text as it was before the
// call, with no TmstFirma added.
TEST_F(CfeSigning, DocumentSignedAtItsRootComesBackUnchanged) {
  const std::string doc = "<?xml version=\"1.0\"?><CFE><eTck/><signature/></CFE>";
  TXMLDocument xml;
  xml.AddLine(Utf8ToUtf16(doc));
  xml.SetActive(true);
  // Taken after SetActive, so expected is the document's own serialization rather than the raw
  // input string.
  std::u16string expected = xml.Text();
  EXPECT_EQ(signer_.SignXmlEFact(xml), expected);
  EXPECT_EQ(expected.find(u"TmstFirma"), std::u16string::npos);
}

// Signing the same TXMLDocument again must place a second Signature in the same CFE, after the
// first, and must leave exactly two.
TEST_F(CfeSigning, EnvelopeSignedTwiceGetsASecondSignatureInTheSameCfe) {
  TXMLDocument xml;
  xml.AddLine(u"<EnvioCFE><Caratula/><CFE><eTck/></CFE></EnvioCFE>");
  signer_.SignXmlEFact(xml);
  std::string twice = Utf16ToUtf8(signer_.SignXmlEFact(xml));
  std::size_t first = twice.find(kSignatureStart);
  // Starting at first + 1 skips the first match, so the search finds the next one.
  std::size_t second = twice.find(kSignatureStart, first + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(twice.find(kSignatureStart, second + 1), std::string::npos);
  EXPECT_TRUE(twice.ends_with("</KeyInfo></Signature></CFE></EnvioCFE>"));
}

// The service's form gives SignXmlEFact's text, whether the component's
// tree goes to the signer as parsed (UTF-8) or through its bytes (other
// encodings), and the digest of the CFE's signature.
TEST_F(CfeSigning, TextFormSignsAsSignXmlEFactAndGivesTheDigest) {
  struct Case {
    std::u16string document;
    const char* digest;  // null: the DigestValue of the signature made
  };
  // The cases cover CR/LF runs, comments and PIs, an internal DTD with entities, ISO-8859-1 and
  // UTF-16 declarations, CFE_Adenda, and an envelope whose CFE already holds an empty Signature.
  const Case cases[] = {
      {u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!--a-->\r\n<?pi x?>\r\n<CFE xmlns=\"http://cfe.dgi.gub.uy\">\r\n"
       u"  <eTck>\r\n\t<A b='1\t2'>Pe\u00F1a\u20AC\r\nx\ry</A> <![CDATA[c\r\nd]]>\r\n  </eTck>\r\n</CFE>\r\n<!--z-->",
       nullptr},
      {u"<!DOCTYPE CFE [<!ENTITY e 'v&#233;'><!ENTITY m '<i>m</i>'>]><CFE><eFact a='&e;'>&e;&m;&#x20AC;</eFact></CFE>",
       nullptr},
      {u"<?xml version='1.0' encoding='ISO-8859-1' standalone='yes'?>\n<CFE><eTck a='\u20AC'>\u00E9&#8364;\u20AC"
       u"<!--\u00E9--></eTck></CFE>",
       nullptr},
      {u"<?xml version='1.0' encoding='ISO-8859-1'?><CFE><eTck/><!--\u20AC--></CFE>", nullptr},
      {u"<?xml version='1.0' encoding='UTF-16'?><CFE><eTck>\u20AC</eTck></CFE>", nullptr},
      {u"<CFE_Adenda><CFE><eTck/></CFE><Adenda>x</Adenda></CFE_Adenda>", nullptr},
      {u"<EnvioCFE><Caratula/><CFE><eTck/><Signature xmlns='http://www.w3.org/2000/09/xmldsig#'/></CFE></EnvioCFE>",
       nullptr},
      // The root is signed, but the digest is looked for in the last CFE.
      {u"<d:EnvioCFE xmlns:d='urn:d'><d:Caratula/><d:CFE><d:eTck/></d:CFE></d:EnvioCFE>", ""},
      // A document signed at its root comes back as it is, with its digest.
      {u"<CFE><eTck/><Signature xmlns='http://www.w3.org/2000/09/xmldsig#'><SignedInfo><Reference>"
       u"<DigestValue>ab<!--c-->/=</DigestValue></Reference></SignedInfo></Signature></CFE>",
       "abc/="},
      {u"<CFE><eTck/><Signature xmlns='http://www.w3.org/2000/09/xmldsig#'><SignedInfo><Reference>"
       u"<DigestValue>ab c</DigestValue></Reference></SignedInfo></Signature></CFE>",
       ""},
  };
  // Exceptions are turned into text starting with "error: ", so when both paths throw the same
  // message the case still compares equal.
  auto run = [](const std::function<std::u16string()>& sign) {
    try {
      return Utf16ToUtf8(sign());
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
  };
  for (const Case& c : cases) {
    // Every case runs under both the default and the whitespace-preserving parse options.
    for (unsigned options : {0u, unsigned{TXMLDocument::poPreserveWhiteSpace}}) {
      TXMLDocument expected_xml, xml;
      // Two copies are parsed from the same text because SignXmlEFact changes the document it
      // signs, and the text form must start from the unsigned tree.
      for (TXMLDocument* doc : {&expected_xml, &xml}) {
        doc->SetParseOptions(options);
        doc->AddLine(c.document);
      }
      const std::string expected = run([&] { return signer_.SignXmlEFact(expected_xml); });
      TSignedCFE signed_cfe;
      // signed_cfe is assigned inside the lambda, so its digestValue can still be checked after
      // run returns, even when the text is an error.
      const std::string text = run([&] { return (signed_cfe = signer_.SignXmlEFactText(xml)).text; });
      EXPECT_EQ(text, expected) << Utf16ToUtf8(c.document) << " options " << options;
      std::string digest = c.digest ? c.digest : "";
      // A null digest means the expected value is the content of the last DigestValue in
      // SignXmlEFact's output; 13 is the length of "<DigestValue>".
      if (!c.digest) {
        std::size_t start = expected.rfind("<DigestValue>") + 13;
        digest = expected.substr(start, expected.find('<', start) - start);
      }
      EXPECT_EQ(Utf16ToUtf8(signed_cfe.digestValue), digest) << Utf16ToUtf8(c.document);
    }
  }
}

// A root with no child element raises EElXMLSecurityError with the fixed message, while malformed
// or empty text raises EDOMParseError, marked here by an empty message.
TEST_F(CfeSigning, BadInputRaises) {
  struct Case {
    const char* document;
    const char* message;  // empty: any parse error of the component
  };
  const Case cases[] = {
      {"<CFE/>", "The document element has no child element: there is no CFE to stamp and sign."},
      {"<CFE>text only</CFE>", "The document element has no child element: there is no CFE to stamp and sign."},
      {"<CFE><eTck></CFE>", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    try {
      EFact(c.document);
      // Reached only when EFact returned without throwing.
      ADD_FAILURE() << "no error for " << c.document;
    } catch (const EElXMLSecurityError& e) {
      EXPECT_EQ(e.Message(), c.message);
    } catch (const EDOMParseError&) {
      EXPECT_STREQ(c.message, "") << c.document;
    }
  }
  // With a certificate that has no private key, both EFact and DGI signing must throw EElXMLError.
  TX509Certificate no_key;
  ASSERT_TRUE(no_key.LoadFromPfx(Utf8ToUtf16(FixturePath("nokey.p12")), u"quelvo-test"));
  signer_.AssignX509Certificate(no_key, true, false);
  EXPECT_THROW(EFact("<CFE><eTck/></CFE>"), EElXMLError);
  EXPECT_THROW(DGI("<CFE><eTck/></CFE>"), EElXMLError);
}

// SignXmlDGI deletes breaks in content too ("a\nb" becomes "ab"), writes <Vacio/> as a start-end
// pair, drops the declaration, and adds no TmstFirma.
TEST_F(CfeSigning, DGIFlattensBeforeSigningAndWritesTheCanonicalForm) {
  std::string out = DGI(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<CFE\n\tversion=\"1.0\">\n\t<eTck>\n\t\t<Nota>a\nb</Nota>"
      "<Vacio/>\n\t</eTck>\n</CFE>\n");
  EXPECT_TRUE(out.starts_with("<CFE version=\"1.0\"><eTck><Nota>ab</Nota><Vacio></Vacio></eTck><Signature "))
      << out;
  EXPECT_EQ(out.find_first_of("\t\r\n"), std::string::npos);
  EXPECT_EQ(out.find("TmstFirma"), std::string::npos);
}

// Both modes delete breaks in markup, in comments and between top-level nodes; they differ only in
// content, where kReference writes character references and kDelete removes the characters.
TEST(OneLineXml, DeletesMarkupBreaksAndKeepsContentOnesAsAsked) {
  struct Case {
    std::u16string in, referenced, deleted;
  };
  const Case cases[] = {
      // Between top-level nodes and in comments, both modes delete.
      {u"<?xml version=\"1.0\"\n\tencoding=\"utf-8\"?>\n<!-- a\nb -->\n<r/>\n",
       u"<?xml version=\"1.0\" encoding=\"utf-8\"?><!-- ab --><r/>",
       u"<?xml version=\"1.0\" encoding=\"utf-8\"?><!-- ab --><r/>"},
      // Inside a tag a space comes back only where two tokens would meet.
      {u"<r\n\ta=\"1\"\n\tb\n=\n'2'\n/>", u"<r a=\"1\" b='2'/>", u"<r a=\"1\" b='2'/>"},
      {u"<r\n  a=\"x\ty\">t\nu</r\n>", u"<r  a=\"x&#9;y\">t&#10;u</r>", u"<r  a=\"xy\">tu</r>"},
      // CDATA is split around the reference; instructions keep their breaks.
      {u"<r><![CDATA[a\nb]]><?p x\ny?></r>", u"<r><![CDATA[a]]>&#10;<![CDATA[b]]><?p x\ny?></r>",
       u"<r><![CDATA[ab]]><?p xy?></r>"},
      {u"<!DOCTYPE r [\n<!ENTITY e \"v\">\n]>\n<r>\r\n</r>", u"<!DOCTYPE r [<!ENTITY e \"v\">]><r>&#13;&#10;</r>",
       u"<!DOCTYPE r [<!ENTITY e \"v\">]><r></r>"},
      // Runs of breaks, and input that ends inside text or a comment.
      {u"<r>a\r\n\r\nb<![CDATA[\n\nc]]></r>\nt\n<!--x\ny",
       u"<r>a&#13;&#10;&#13;&#10;b<![CDATA[]]>&#10;<![CDATA[]]>&#10;<![CDATA[c]]></r>t<!--xy",
       u"<r>ab<![CDATA[c]]></r>t<!--xy"},
      {u"", u"", u""},
  };
  // Each input is checked in both modes, and empty input gives empty output in both.
  for (const Case& c : cases) {
    EXPECT_EQ(OneLineXml(c.in, ContentLineBreaks::kReference), c.referenced);
    EXPECT_EQ(OneLineXml(c.in, ContentLineBreaks::kDelete), c.deleted);
  }
}

}  // namespace
}  // namespace quelvo
