// The hand-built signature path. Expected digests were computed apart from
// this code, over the exact bytes, with Python's hashlib:
//   base64(sha1(text.encode('utf-16-le'))), hashlib.md5(b'...').hexdigest().
#include <gtest/gtest.h>

#include "platform/crypto/crypto_errors.h"
#include "platform/unicode.h"
#include "tests/platform/test_files.h"
#include "x509cert/internal/hand_built_signer.h"
#include "x509cert/x509_signer.h"

namespace quelvo {
namespace {

using testing::Fixture;
using testing::FixturePath;

// Shorthand that lets expected texts be written as UTF-8 literals with accents.
std::u16string U(std::string_view utf8) { return Utf8ToUtf16(utf8); }

// The text is replaced while the document is inactive and only then reactivated, so
// DocumentElement and Text reflect the new text even when a document is loaded again.
void Load(TXMLDocument& doc, std::u16string_view text) {
  doc.SetActive(false);
  doc.ClearLines();
  doc.AddLine(text);
  doc.SetActive(true);
}

// Builds the expected Signature element: empty elements as start-end pairs, rsa-sha1 with the
// enveloped-signature transform, and the given URI and digest; xmlns is inserted verbatim, so it
// must start with a space.
std::u16string SignedInfo(std::u16string_view xmlns, std::u16string_view uri, std::u16string_view digest) {
  return u"<Signature" + std::u16string(xmlns) +
         u"><SignedInfo><CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\">"
         u"</CanonicalizationMethod><SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\">"
         u"</SignatureMethod><Reference URI=\"" + std::u16string(uri) +
         u"\"><Transforms><Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\">"
         u"</Transform></Transforms><DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\">"
         u"</DigestMethod><DigestValue>" + std::u16string(digest) +
         u"</DigestValue></Reference></SignedInfo></Signature>";
}

// sha1ENC and md5ENC return base64 while md5 returns lowercase hex; empty input still gives a
// digest.
TEST(HandBuiltDigests, TextDigestsOverTheirExactBytes) {
  struct Case { std::u16string (*digest)(const std::u16string&); std::u16string in, out; };
  const Case cases[] = {
      {TX509Signer::sha1ENC, u"abc", u"nwT0GoSFFBYgUOPWjBp6u0QdwrU="},  // 61 00 62 00 63 00
      {TX509Signer::sha1ENC, u"", u"2jmj7l5rSw0yVb/vlWAYkK/YBwk="},
      {TX509Signer::md5ENC, u"abc", u"zhRzz4DGs/2o49/ABq3DFQ=="},
      {TX509Signer::md5, U("ñandú"), u"52c50d99fe597830e89efda4c15210b9"},  // of "?and?"
  };
  for (const Case& c : cases) EXPECT_EQ(c.digest(c.in), c.out) << Utf16ToUtf8(c.in);
}

TEST(HandBuiltDigests, StreamsAreReadWholeAsAnsiText) {
  // Seeking to the end first shows that MemoryStreamToString reads from the start, not from the
  // current position.
  TMemoryStream stream(std::string("a\xF1\x80"));  // "añ€" in windows-1252
  stream.Seek(0, SeekOrigin::End);
  EXPECT_EQ(TX509Signer::MemoryStreamToString(&stream), U("añ€"));
  // A null stream gives an empty string rather than an error.
  EXPECT_EQ(TX509Signer::MemoryStreamToString(nullptr), u"");
  EXPECT_EQ(TX509Signer::Sha1Body(stream), u"PApmbC+yx+Ckn2uUdrCg32vIMvs=");
}

TEST(HandBuiltDigests, HashNodeDigestsTheCompactText) {
  TXMLDocument doc;
  // The attribute order is different from the one in the hashed form shown below, and <e></e>
  // becomes <e/>, so HashNode digests a normalized text, not the input.
  Load(doc, u"<r b='2' a='1'><e></e></r>");
  EXPECT_EQ(TX509Signer::HashNode(doc.DocumentElement()), u"P5KSsEHPfJoFR083qvUpsVYVIII=");  // <r a="1" b="2"><e/></r>
}

// Decode never fails: each byte becomes a UTF-16 unit of the same value, "@@@@" counts as four 63s
// (24 one bits, bytes FF FF FF), and a three-character input gives nothing.
TEST(HandBuiltDigests, DecodeNeverRejects) {
  struct Case { std::u16string in, out; };
  const Case cases[] = {
      {u"QUJD", u"ABC"},
      {u"8fE=", U("ññ")},  // bytes F1 F1 as characters of the same value
      {u"@@@@", U("ÿÿÿ")},  // outside the alphabet counts as 63
      {u"QUJ", u""},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(TX509Signer::Decode(c.in), c.out) << Utf16ToUtf8(c.in);
}

TEST(AddSignedInfo, DigestsTheFoldedCanonicalTextAndAppendsTheSignedInfo) {
  TX509Signer signer;
  TXMLDocument doc;
  Load(doc, U("<r><n b='1'>Árbol\r\nx</n></r>"));
  // Folded: <r><n b="1">Arbolx</n></r>
  const std::u16string digest = u"Gp+52Rgb8JRTBvGNV87RheIY5n4=";
  // The returned text keeps the accent and the LF the parser left from CRLF; only the digest is
  // taken over the folded form.
  EXPECT_EQ(signer.AddSignedInfo(doc, u"#doc"),
            U("<r><n b=\"1\">Árbol\nx</n>") + SignedInfo(u" xmlns=\"http://www.w3.org/2000/09/xmldsig#\"", u"#doc", digest) + u"</r>");
  // The caller's document keeps the signature.
  EXPECT_NE(doc.Text().find(u"<DigestValue>" + digest + u"</DigestValue>"), std::u16string::npos);

  // What folding removes does not change the digest.
  for (std::u16string_view same : {u"<r><n b='1'>Arbolx</n></r>", u"<r><n b=\"1\">Arbol\nx</n></r>"}) {
    // A fresh document for each input, so a signature added earlier cannot enter the digest.
    TXMLDocument other;
    Load(other, same);
    // Searching for the digest followed by "<" makes sure the whole value matched, not just a
    // prefix of it.
    EXPECT_NE(signer.AddSignedInfo(other, u"").find(u"<DigestValue>" + digest + u"<"), std::u16string::npos);
  }
}

TEST(AddSignedInfo, NoDeclarationWhereTheNamespaceIsInScope) {
  TX509Signer signer;
  TXMLDocument doc;
  Load(doc, u"<r xmlns='http://www.w3.org/2000/09/xmldsig#'/>");
  // With the xmldsig namespace already the default on the root, Signature gets no xmlns of its
  // own; 58 is the length of the expected prefix.
  std::u16string text = signer.AddSignedInfo(doc, u"");
  EXPECT_EQ(text.substr(0, 58), u"<r xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><Signature><");
}

// Unlike AddSignedInfo, the digest covers the declaration, a CRLF after it, and the text without
// whitespace-only nodes; the result ends in CRLF.
TEST(AddSignedInfoDAE, DigestsTheTrimmedTextFormWithItsDeclaration) {
  TX509Signer signer;
  TXMLDocument doc;
  Load(doc, u"<?xml version=\"1.0\"?>\n<r>\n <a>1</a></r>\n");
  // Digested: "<?xml version=\"1.0\"?>\r\n<r><a>1</a></r>"
  std::u16string compact_signed_info = SignedInfo(u" xmlns=\"http://www.w3.org/2000/09/xmldsig#\"", u"",
                                                  u"tBX5Yj+H+c4jNQi3JS7UrXMuV5I=");
  // Each of these four tags occurs once, so replacing its first end tag turns every start-end pair
  // from SignedInfo into a self-closing tag.
  for (const char16_t* tag : {u"CanonicalizationMethod", u"SignatureMethod", u"Transform", u"DigestMethod"}) {
    std::u16string end = u"></" + std::u16string(tag) + u">";
    std::size_t at = compact_signed_info.find(end);
    compact_signed_info.replace(at, end.size(), u"/>");
  }
  EXPECT_EQ(signer.AddSignedInfoDAE(doc),
            u"<?xml version=\"1.0\"?>\r\n<r><a>1</a>" + compact_signed_info + u"</r>\r\n");
}

TEST(IssuerInfo, NamesTheIssuerAndTheSerialOfTheSignersCertificate) {
  TX509Signer signer;
  const std::u16string empty =
      u"<KeyInfo>\r\n<X509Data>\r\n<X509IssuerSerial>\r\n<X509IssuerName></X509IssuerName>\r\n"
      u"<X509SerialNumber></X509SerialNumber>\r\n</X509IssuerSerial>\r\n</X509Data>\r\n</KeyInfo>\r\n";
  // With no certificate loaded, the KeyInfo block is still written, with an empty name and serial,
  // and each line ends in CRLF.
  EXPECT_EQ(signer.get_Issuer_Info_node(), empty);
  // Issuer "Peña & Cía <S.A.>", serial 0x1BADC0FFEE0123456789.
  ASSERT_TRUE(signer.Cert().LoadFromFile(U(FixturePath("markup.pem"))));
  // The issuer name loses its accents and angle brackets but has its & escaped, and the serial is
  // written in decimal.
  EXPECT_EQ(signer.get_Issuer_Info_node(),
            u"<KeyInfo>\r\n<X509Data>\r\n<X509IssuerSerial>\r\n<X509IssuerName>Pena &amp; Cia S.A.</X509IssuerName>\r\n"
            u"<X509SerialNumber>130709088858095170709385</X509SerialNumber>\r\n</X509IssuerSerial>\r\n</X509Data>\r\n</KeyInfo>\r\n");
}

std::u16string SignerBase64() {
  std::string b64 = Fixture("signer.b64");
  // The fixture is ASCII base64, so widening each byte gives the same characters.
  return std::u16string(b64.begin(), b64.end());
}

// Round trip: SetAddX509Certificate(true) puts the certificate into the signature, and
// X509CertOnXml reads it back from the reparsed text with DER equal to the fixture.
TEST(X509CertOnXml, TakesTheCertificateOfTheProgramsOwnSignature) {
  TX509Certificate key;
  ASSERT_TRUE(key.LoadFromPfx(U(FixturePath("signer.p12")), u"quelvo-test"));
  TX509Signer signer;
  signer.AssignX509Certificate(key, true, false);
  signer.SetAddX509Certificate(true);
  TXMLDocument doc;
  Load(doc, u"<r><a>1</a></r>");
  const std::u16string signed_text = signer.SignXml(doc);
  TXMLDocument back;
  Load(back, signed_text);
  std::unique_ptr<TX509Certificate> found = TX509Signer::X509CertOnXml(back.DocumentElement());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->cert->DER(), Fixture("signer.der"));
  EXPECT_EQ(found->Issuer().CommonName, u"Quelvo Test CA");
}

TEST(X509CertOnXml, WhereItLooks) {
  std::u16string b64 = SignerBase64();
  std::u16string spaced = b64;
  for (char16_t& c : spaced)
    if (c == u'+') c = u' ';
  // Makes sure the fixture holds a '+', so the case with spaces really tests restoring them.
  ASSERT_NE(spaced, b64);
  const std::u16string ns = u"http://www.w3.org/2000/09/xmldsig#";
  struct Case { std::u16string doc; bool found; };
  const Case cases[] = {
      {u"<r><Signature xmlns='" + ns + u"'><KeyInfo><X509Data><X509Certificate>" + b64 +
       u"</X509Certificate></X509Data></KeyInfo></Signature></r>", true},
      // Plus signs that became spaces are restored.
      {u"<r><Signature><KeyInfo><X509Data><X509Certificate> " + spaced +
       u" </X509Certificate></X509Data></KeyInfo></Signature></r>", true},
      // A prefixed key information inside an unprefixed Signature, its children by local name.
      {u"<r><Signature xmlns:ds='" + ns + u"'><KeyInfo/><ds:KeyInfo><ds:X509Data><ds:X509Certificate>" + b64 +
       u"</ds:X509Certificate></ds:X509Data></ds:KeyInfo></Signature></r>", true},
      // A prefixed Signature is not looked at.
      {u"<r><ds:Signature xmlns:ds='" + ns + u"'><ds:KeyInfo><ds:X509Data><ds:X509Certificate>" + b64 +
       u"</ds:X509Certificate></ds:X509Data></ds:KeyInfo></ds:Signature></r>", false},
      // The last KeyInfo counts; a child in another namespace does not.
      {u"<r><Signature><KeyInfo><X509Data><X509Certificate>" + b64 +
       u"</X509Certificate></X509Data></KeyInfo><KeyInfo/></Signature></r>", false},
      {u"<r><Signature><KeyInfo><X509Data xmlns:o='urn:o'><o:X509Certificate>" + b64 +
       u"</o:X509Certificate></X509Data></KeyInfo></Signature></r>", false},
      {u"<r><a/></r>", false},
  };
  for (const Case& c : cases) {
    TXMLDocument doc;
    Load(doc, c.doc);
    std::unique_ptr<TX509Certificate> found = TX509Signer::X509CertOnXml(doc.DocumentElement());
    // Only the first 120 bytes of the document go into the failure message.
    ASSERT_EQ(found != nullptr, c.found) << Utf16ToUtf8(c.doc).substr(0, 120);
    if (found) {
      EXPECT_EQ(found->cert->DER(), Fixture("signer.der"));
    }
  }
}

// Text that is not base64, or that decodes to bytes that are no certificate, throws
// ECertificateError instead of returning null.
TEST(X509CertOnXml, TextThatIsNoCertificateRaisesTheReadersError) {
  for (std::u16string_view text : {u"not base64!", u"QUJD"}) {
    TXMLDocument doc;
    Load(doc, u"<r><Signature><KeyInfo><X509Data><X509Certificate>" + std::u16string(text) +
                  u"</X509Certificate></X509Data></KeyInfo></Signature></r>");
    EXPECT_THROW(TX509Signer::X509CertOnXml(doc.DocumentElement()), ECertificateError);
  }
}

TEST(Canonico, LoadsBothDocumentsAndReturnsNothing) {
  TX509Signer signer;
  // Canonico returns an empty string for well-formed text and throws EDOMParseError for unfinished
  // or empty text.
  EXPECT_EQ(signer.Canonico(U("<r>\t<a>ñ</a>\r\n <b/></r>")), u"");
  EXPECT_THROW(signer.Canonico(u"<r>"), EDOMParseError);
  EXPECT_THROW(signer.Canonico(u""), EDOMParseError);

  // The documents it loads belong to the hand-built path.
  THandBuiltSigner path;
  // Its effect is visible only through THandBuiltSigner, which exposes the scratch and engine
  // documents.
  path.Canonico(U("<r>\t<a>ñ</a>\r\n <b/></r>"));
  // The scratch text gets an ISO-8859-1 declaration and CRLF line ends; the tab is dropped, and
  // the break before <b/> leaves one space.
  EXPECT_EQ(path.ScratchComponent().Text(),
            U("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r><a>ñ</a> <b/></r>\r\n"));
  const TElXMLDOMElement* root = path.EngineDocument().DocumentElement();
  ASSERT_NE(root, nullptr);
  // The engine document keeps the non-ASCII character as the text of the first element's child.
  EXPECT_EQ(root->FirstChild()->FirstChild()->NodeValue(), U("ñ"));
}

}  // namespace
}  // namespace quelvo
