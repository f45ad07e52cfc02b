// TX509Signer's SOAP operations: the envelope texts, the CDATA form that
// keeps a payload holding "]]>" whole, SignSoap's result and its failures.
// The signatures themselves are judged by xmlsec1, the JDK and WSS4J in
// tests/signing/sign_soap.test.sh.
#include <gtest/gtest.h>

#include "platform/unicode.h"
#include "tests/platform/test_files.h"
#include "tests/xmlsec/dom_test_util.h"
#include "x509cert/x509_signer.h"

namespace quelvo {
namespace {

using testing::Failure;
using testing::FixturePath;

// Both envelope kinds start with this text. It is left unclosed so each expected text adds either
// its own extra namespace declaration or the closing '>'.
const std::u16string kEnvelopeStart =
    u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    u"xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";

TEST(SoapEnvelopes, DgiAndKovaTexts) {
  // DGI puts the payload in a CDATA section inside Datain/xmlData, under an element named by the
  // operation. An empty namespace argument drops that element's xmlns, and an empty payload still
  // gives an empty CDATA section.
  EXPECT_EQ(TX509Signer::create_ENV_DGI(u"<CFE a='1'>ñ</CFE>", u"WS.Recepcion", u"http://dgi.gub.uy"),
            kEnvelopeStart +
                u"><SOAP-ENV:Body><WS.Recepcion xmlns=\"http://dgi.gub.uy\"><Datain><xmlData>"
                u"<![CDATA[<CFE a='1'>ñ</CFE>]]></xmlData></Datain></WS.Recepcion></SOAP-ENV:Body></SOAP-ENV:Envelope>");
  EXPECT_EQ(TX509Signer::create_ENV_DGI(u"", u"op", u""),
            kEnvelopeStart +
                u"><SOAP-ENV:Body><op><Datain><xmlData><![CDATA[]]></xmlData></Datain></op></SOAP-ENV:Body>"
                u"</SOAP-ENV:Envelope>");
  // KOVA puts the payload into Data as it stands, with no CDATA and no escaping, so markup and
  // references in it stay markup.
  EXPECT_EQ(TX509Signer::create_ENV_KOVA(u"a<b/>&amp;"),
            kEnvelopeStart +
                u" xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body "
                u"SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><NS1:Add "
                u"xmlns:NS1=\"urn:WSKovaIntf-IWSKova\"><Data xsi:type=\"xsd:string\">a<b/>&amp;</Data></NS1:Add>"
                u"</SOAP-ENV:Body></SOAP-ENV:Envelope>");
  TX509Signer signer;
  // For these arguments the result is empty text.
  EXPECT_EQ(signer.Quelvo_extermo(1, u"addr", u"texto"), u"");
}

// A "]]>" in the payload would end the CDATA section and let the rest be
// read as markup; it is split across two sections instead.
TEST(SoapEnvelopes, DgiPayloadHoldingCDataEndStaysWholeAndInert) {
  // The CDATA sections under xmlData, joined, must give the payload back; any other node type
  // there would mean part of the payload was read as markup.
  for (const std::u16string payload : {u"a]]>b", u"]]>]]>", u"]]]>", u"x]]", u"]]><evil/>"}) {
    std::u16string envelope = TX509Signer::create_ENV_DGI(payload, u"op", u"");
    auto document = testing::Load(Utf16ToUtf8(envelope));
    // The DGI envelope has no Header, so the FirstChild steps run Envelope, Body, the operation
    // element, Datain, xmlData.
    TElXMLDOMNode* xml_data = document->DocumentElement()->FirstChild()->FirstChild()->FirstChild()->FirstChild();
    ASSERT_EQ(xml_data->NodeName(), u"xmlData");
    std::u16string carried;
    for (TElXMLDOMNode* n = xml_data->FirstChild(); n; n = n->NextSibling()) {
      EXPECT_EQ(n->NodeType(), ntCDATASection) << Utf16ToUtf8(envelope);
      carried += n->NodeValue();
    }
    EXPECT_EQ(carried, payload);
  }
  // For a]]>b the first section holds a]] and is closed by the ]]> that follows it; the second
  // section holds >b, so the payload is split between "]]" and ">".
  EXPECT_NE(TX509Signer::create_ENV_DGI(u"a]]>b", u"op", u"").find(u"<![CDATA[a]]]]><![CDATA[>b]]>"),
            std::u16string::npos);
}

class SignSoapTest : public ::testing::Test {
 protected:
  // The certificate with its private key comes from signer.p12; the field it loads into is built
  // on a CertificateStore.
  void SetUp() override {
    ASSERT_TRUE(signer_cert_.LoadFromPfx(Utf8ToUtf16(FixturePath("signer.p12")), u"quelvo-test"));
  }

  // Unlike the Activate helpers in the other files, this one neither deactivates nor clears, so it
  // expects a new component; the options are set before the text is added and parsed.
  static void Activate(TXMLDocument& xml, const std::u16string& text, unsigned options) {
    xml.SetParseOptions(options);
    xml.AddLine(text);
    xml.SetActive(true);
  }

  TX509Certificate signer_cert_{CertificateStore()};
};

// The input has an ISO-8859-1 declaration, a comment before Body, and a CDATA payload holding an
// LF, a comment and &amp;.
TEST_F(SignSoapTest, ReturnsTheCanonicalMessageWithCommentsAndCrLf) {
  TX509Signer signer;
  signer.AssignX509Certificate(signer_cert_, true, false);
  std::u16string envelope = TX509Signer::create_ENV_DGI(u"<CFE>\n<!-- f -->ñ &amp; x</CFE>", u"op", u"urn:x");
  envelope.insert(envelope.find(u"<SOAP-ENV:Body>"), u"<!-- antes del cuerpo -->");
  TXMLDocument xml;
  Activate(xml, u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + envelope, 0);
  std::u16string text = signer.SignSoap(xml);

  // rfind at position 0 tests for a prefix. The result opens with the envelope start itself, so
  // the declaration is gone; the comment before Body stays, and the Header is placed after it.
  EXPECT_EQ(text.rfind(kEnvelopeStart + u"><!-- antes del cuerpo --><SOAP-ENV:Header><wsse:Security ", 0), 0u)
      << Utf16ToUtf8(text);
  EXPECT_EQ(text.substr(text.size() - 2), u"\r\n");
  // In the result the CDATA is written as escaped text: its LF becomes CR LF and its literal &amp;
  // becomes &amp;amp;.
  EXPECT_NE(text.find(u"<xmlData>&lt;CFE&gt;\r\n&lt;!-- f --&gt;ñ &amp;amp; x&lt;/CFE&gt;</xmlData>"),
            std::u16string::npos);
  // The signed Body carries a wsu namespace declaration, and the whole result ends with CR LF.
  EXPECT_NE(text.find(u"</SOAP-ENV:Header><SOAP-ENV:Body xmlns:wsu="), std::u16string::npos);
  EXPECT_EQ(xml.Text(), text);  // the component holds the signed message
}

// The canonical form writes CDATA as text; text of white space alone must
// come back even from a component that drops it, since the Body's digest
// covers it.
TEST_F(SignSoapTest, KeepsWhiteSpaceTheSignatureCovers) {
  TX509Signer signer;
  signer.AssignX509Certificate(signer_cert_, false, false);
  TXMLDocument xml;
  // The payload is a CDATA section holding two spaces, parsed with options 0, which the
  // XmlDocument tests show drop blank text.
  Activate(xml, TX509Signer::create_ENV_KOVA(u"<![CDATA[  ]]>"), 0);
  std::u16string text = signer.SignSoap(xml);
  EXPECT_NE(text.find(u"<Data xsi:type=\"xsd:string\">  </Data>"), std::u16string::npos) << Utf16ToUtf8(text);
}

TEST_F(SignSoapTest, FailuresReachTheCallerAndLeaveTheComponentAlone) {
  // no_key is read from a PEM file holding only the certificate; ec holds an EC private key, which
  // the signer refuses by its public key algorithm.
  TX509Certificate no_key{CertificateStore()}, ec{CertificateStore()};
  ASSERT_TRUE(no_key.LoadFromFile(Utf8ToUtf16(FixturePath("signer-cert.pem"))));
  ASSERT_TRUE(ec.LoadFromPfx(Utf8ToUtf16(FixturePath("ec.p12")), u"quelvo-test"));
  ASSERT_TRUE(ec.HasPrivateKey());
  const std::u16string envelope = TX509Signer::create_ENV_KOVA(u"x");
  struct Case {
    std::u16string text;
    const TX509Certificate* certificate;
    const char* error;
  };
  // In order, the cases are: a root that is not a SOAP envelope, an envelope with a Header but no
  // Body, no certificate assigned, a certificate without a private key, and an EC key. Each
  // expected text pairs an exception class with its message.
  const Case cases[] = {
      {u"<a/>", &signer_cert_, "EElXMLSOAPError: Invalid XML element."},
      {u"<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'><s:Header/></s:Envelope>", &signer_cert_,
       "EElXMLSOAPSecurityError: No XML element available."},
      {envelope, nullptr, "EElXMLSOAPSecurityError: No certificate"},
      {envelope, &no_key, "EElXMLSecurityError: RSA key data expected."},
      {envelope, &ec, "EElXMLSOAPSecurityError: Unsupported certificate public key algorithm"},
  };
  for (const Case& c : cases) {
    TX509Signer signer;
    if (c.certificate) signer.AssignX509Certificate(*c.certificate, false, false);
    TXMLDocument xml;
    Activate(xml, c.text, TXMLDocument::poPreserveWhiteSpace);
    std::u16string before = xml.Text();
    EXPECT_EQ(Failure([&] { signer.SignSoap(xml); }), c.error) << Utf16ToUtf8(c.text);
    // Comparing with the text taken before signing shows that a failed signing leaves the
    // component's text unchanged.
    EXPECT_EQ(xml.Text(), before);
  }
}

}  // namespace
}  // namespace quelvo
