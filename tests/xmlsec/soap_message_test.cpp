// The SOAP message model, element ids and the WS-Security signature handler.
// Whether the signatures verify is judged by xmlsec1, the JDK and WSS4J in
// tests/signing/sign_soap.test.sh; these tests pin the model, the shape of
// what is added and the failures.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>

#include "platform/base64.h"
#include "platform/crypto/cert_reader.h"
#include "platform/unicode.h"
#include "tests/platform/test_files.h"
#include "tests/xmlsec/dom_test_util.h"
#include "xmlsec/soap/soap_message.h"
#include "xmlsec/soap/soap_namespaces.h"
#include "xmlsec/soap/wss_signature_handler.h"
#include "xmlsec/soap/wsu_id.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

using testing::Failure;
using testing::Fixture;
using testing::Load;

// The SOAP 1.1 envelope namespace that Envelope writes.
constexpr char kSoap11[] = "http://schemas.xmlsoap.org/soap/envelope/";

// Reads the certificate PEM, with the key PEM appended when one is given, and takes the first
// certificate; tests that sign pass the key file too.
std::shared_ptr<TElX509Certificate> Certificate(const std::string& pem, const std::string& key = "") {
  PemContents contents = ReadPem(Fixture(pem) + (key.empty() ? "" : Fixture(key)));
  return std::make_shared<TElX509Certificate>(contents.certificates.at(0));
}

// Inclusive C14N with comments of the document element, so comments in the body stay visible in
// comparisons.
std::string Canonical(TElXMLDOMDocument& document) {
  return Utf16ToUtf8(document.DocumentElement()->GetOuterXMLCanonical(xcmCanonComment));
}

// Wraps header and body text in a SOAP 1.1 envelope with the prefix SOAP-ENV; either part may be
// empty.
std::string Envelope(const std::string& header, const std::string& body) {
  return std::string("<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"") + kSoap11 + "\">" + header + body +
         "</SOAP-ENV:Envelope>";
}

TEST(SoapMessage, LoadTellsTheVersionAndFindsHeaderAndBody) {
  struct Case {
    std::string xml;
    TElXMLSOAPVersion version;
    int header_blocks;  // -1: no header
    int body_entries;   // -1: no body
  };
  // The 2001/12 namespace also reads as SOAP 1.2. Lowercase 'body' and uppercase 'BODY' in the
  // envelope's namespace count as Body, while an unqualified Header or Body does not.
  const Case cases[] = {
      {Envelope("<SOAP-ENV:Header><a/><b/></SOAP-ENV:Header>", "<SOAP-ENV:Body><x/></SOAP-ENV:Body>"), svSOAP11, 2, 1},
      {"<Envelope xmlns='http://www.w3.org/2003/05/soap-envelope'><body/></Envelope>", svSOAP12, -1, 0},
      {"<e:Envelope xmlns:e='http://www.w3.org/2001/12/soap-envelope'/>", svSOAP12, -1, -1},
      // Header and Body count only in the envelope's namespace; the first one wins.
      {Envelope("<Header/>", "<Body/><SOAP-ENV:BODY><y/></SOAP-ENV:BODY><SOAP-ENV:Body/>"), svSOAP11, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    auto document = Load(c.xml);
    TElXMLSOAPMessage message;
    message.LoadFromXML(document.get());
    // Stops the case here, because the checks below dereference Envelope().
    ASSERT_TRUE(message.Envelope());
    EXPECT_EQ(message.Envelope()->Version(), c.version);
    TElXMLSOAPHeader* header = message.Envelope()->Header();
    EXPECT_EQ(header ? static_cast<int>(header->Blocks().size()) : -1, c.header_blocks);
    TElXMLSOAPBody* body = message.Envelope()->Body();
    EXPECT_EQ(body ? static_cast<int>(body->Entries().size()) : -1, c.body_entries);
  }
}

TEST(SoapMessage, LoadRejectsWhatIsNoEnvelope) {
  // A wrong namespace, no namespace and a misspelled local name all fail with the same text.
  const std::pair<const char*, const char*> cases[] = {
      {"<e:Envelope xmlns:e='urn:other'/>", "EElXMLSOAPError: Invalid XML element."},
      {"<Envelope/>", "EElXMLSOAPError: Invalid XML element."},
      {"<s:Envelop xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'/>", "EElXMLSOAPError: Invalid XML element."},
  };
  for (const auto& [xml, error] : cases) {
    auto document = Load(xml);
    TElXMLSOAPMessage message;
    EXPECT_EQ(Failure([&] { message.LoadFromXML(document.get()); }), error) << xml;
    // A failed load leaves no envelope behind.
    EXPECT_FALSE(message.Envelope());
  }
  {
    // A document without element (none loads, but one can be built).
    TElXMLDOMDocument document;
    // The document's only child is a comment, so it has no document element.
    document.AppendChild(document.CreateComment(u" nothing "));
    TElXMLSOAPMessage message;
    EXPECT_EQ(Failure([&] { message.LoadFromXML(&document); }), "EElXMLSOAPError: No XML element available.");
    EXPECT_FALSE(message.Envelope());
  }
  TElXMLSOAPMessage message;
  // Adding a handler to a message that never loaded fails with its own text.
  EXPECT_EQ(Failure([&] { message.LoadFromXML(nullptr); }), "EElXMLSOAPError: No XML document available.");
  TElXMLWSSSignatureHandler handler;
  EXPECT_EQ(Failure([&] { message.AddSignature(handler); }), "EElXMLSOAPError: SOAP message is not loaded");
}

TEST(SoapMessage, ExistingSecurityBlocksAreLoadedWithTheirTokens) {
  // Two Security blocks: one in the wsse namespace holding a token, and an unqualified one that is
  // not counted.
  auto document = Load(Envelope(
      "<SOAP-ENV:Header><w:Security xmlns:w='" + Utf16ToUtf8(kWsseNamespace) +
          "'><w:BinarySecurityToken ValueType='v' Id='t1'>QUJD</w:BinarySecurityToken></w:Security>"
          "<Security/></SOAP-ENV:Header>",
      "<SOAP-ENV:Body/>"));
  TElXMLSOAPMessage message;
  message.LoadFromXML(document.get());
  ASSERT_EQ(message.SecurityCount(), 1);
  ASSERT_EQ(message.Security(0)->TokenCount(), 1);
  TElXMLWSSEBinarySecurityToken* token = message.Security(0)->Token(0);
  EXPECT_EQ(token->ValueType, u"v");
  EXPECT_EQ(token->ID, u"t1");
  // The token keeps its element content as written.
  EXPECT_EQ(token->Text, u"QUJD");
}

TEST(SoapIds, ReadAndSetTheFirstIdAttributeOfTheKnownNamespaces) {
  const std::string wsu = Utf16ToUtf8(kWsuNamespace), wsse = Utf16ToUtf8(kWsseNamespace);
  // 'ID' wins over a later 'Id'; wsu:Id and wsse:id count. o:Id in another namespace, an xmlns:Id
  // declaration and 'ident' do not.
  const std::pair<std::string, std::u16string> cases[] = {
      {"<e Id='a'/>", u"a"},
      {"<e ID='b' Id='c'/>", u"b"},
      {"<e xmlns:u='" + wsu + "' u:Id='d'/>", u"d"},
      {"<e xmlns:s='" + wsse + "' s:id='e'/>", u"e"},
      {"<e xmlns:o='urn:o' o:Id='f' xmlns:Id='urn:decl'/>", u""},
      {"<e ident='g'/>", u""},
  };
  for (const auto& [xml, id] : cases) {
    auto document = Load(xml);
    TElXMLDOMElement* element = document->DocumentElement();
    EXPECT_EQ(GetElementId(element), id) << xml;
    // An id is written into the attribute found; wsu:Id is added only without one.
    std::int32_t attributes = element->Attributes().Length();
    SetElementId(element, u"new");
    EXPECT_EQ(GetElementId(element), u"new") << xml;
    // The attribute count grows by one only where no id was found before.
    EXPECT_EQ(element->Attributes().Length(), attributes + (id.empty() ? 1 : 0)) << xml;
    if (id.empty()) {
      EXPECT_EQ(element->GetAttributeNS(kWsuNamespace, u"Id"), u"new") << xml;
    }
  }
}

TEST(SoapIds, GeneratedIdsAreIdDashDecimalBelowTwoToThe31Minus1) {
  // 'id-' followed by a decimal of at most ten digits without leading zeros; the check below
  // narrows it to 2147483646.
  const std::regex form("id-(0|[1-9][0-9]{0,9})");
  std::set<std::u16string> seen;
  for (int i = 0; i < 200; ++i) {
    std::u16string id = GenerateElementId();
    std::string text = Utf16ToUtf8(id);
    ASSERT_TRUE(std::regex_match(text, form)) << text;
    // substr(3) skips the 'id-' prefix.
    EXPECT_LE(std::stoll(text.substr(3)), 2147483646LL);
    seen.insert(id);
  }
  EXPECT_GT(seen.size(), 190u);  // drawn at random, not counted
}

// The signed document together with its canonical text, taken right after signing.
struct SignedMessage {
  std::unique_ptr<TElXMLDOMDocument> document;
  std::string canonical;
};

// Loads xml, attaches a handler that the message then owns, references Body and signs, embedding
// the key-bearing certificate as a BinarySecurityToken.
SignedMessage SignBody(const std::string& xml) {
  SignedMessage signed_message{Load(xml), ""};
  TElXMLSOAPMessage message;
  message.LoadFromXML(signed_message.document.get());
  auto handler = std::make_unique<TElXMLWSSSignatureHandler>();
  // h is taken before the move so the handler can still be reached after the message owns it.
  TElXMLWSSSignatureHandler& h = *handler;
  message.AddSignature(std::move(handler));
  h.AddReference(message.Envelope()->Body()->XMLElement(), true);
  h.Sign(Certificate("signer-cert.pem", "signer.key"), wecInBinarySecurityToken);
  EXPECT_TRUE(h.Calculated());
  signed_message.canonical = Canonical(*signed_message.document);
  return signed_message;
}

// Literal text in a regular expression.
std::string Lit(const std::string& text) {
  // Backslash-escapes each regex metacharacter, with $& standing for the whole match; for example
  // 'a.b' becomes 'a\.b'.
  return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), "\\$&");
}

TEST(WssSignatureHandler, AddsHeaderTokenAndSignatureOverTheBody) {
  SignedMessage m = SignBody(Envelope("", "<SOAP-ENV:Body><op><!--c-->x</op></SOAP-ENV:Body>"));
  const std::string wsse = Utf16ToUtf8(kWsseNamespace), wsu = Utf16ToUtf8(kWsuNamespace);
  const std::string x509v3 = Utf16ToUtf8(kWsseX509v3ValueType);
  // Group 1 is the token's wsu:Id and group 2 the Reference URI; KeyInfo must repeat group 1, and
  // the Body's wsu:Id must repeat group 2. The 28 base64 characters encode a 20-byte SHA-1 digest,
  // and the 344 encode a 256-byte RSA signature value.
  const std::string shape =
      Lit("<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Header>"
          "<wsse:Security xmlns:wsse=\"" + wsse + "\"><wsse:BinarySecurityToken xmlns:wsu=\"" + wsu +
          "\" EncodingType=\"" + Utf16ToUtf8(kWsseBase64EncodingType) + "\" ValueType=\"" + x509v3 +
          "\" wsu:Id=\"") + "(id-[0-9]+)" +
      Lit("\">" + EncodeBase64(Certificate("signer-cert.pem")->DER()) + "</wsse:BinarySecurityToken>"
          "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignedInfo>"
          "<ds:CanonicalizationMethod Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"></ds:CanonicalizationMethod>"
          "<ds:SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"></ds:SignatureMethod>"
          "<ds:Reference URI=\"#") + "(id-[0-9]+)" +
      Lit("\"><ds:Transforms><ds:Transform Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"></ds:Transform>"
          "</ds:Transforms><ds:DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"></ds:DigestMethod>"
          "<ds:DigestValue>") + "[A-Za-z0-9+/=]{28}" + Lit("</ds:DigestValue></ds:Reference></ds:SignedInfo><ds:SignatureValue>") +
      "[A-Za-z0-9+/=]{344}" +
      Lit("</ds:SignatureValue><ds:KeyInfo><wsse:SecurityTokenReference><wsse:Reference URI=\"#") + "\\1" +
      Lit("\" ValueType=\"" + x509v3 + "\"></wsse:Reference></wsse:SecurityTokenReference></ds:KeyInfo>"
          "</ds:Signature></wsse:Security></SOAP-ENV:Header><SOAP-ENV:Body xmlns:wsu=\"" + wsu + "\" wsu:Id=\"") +
      "\\2" + Lit("\"><op><!--c-->x</op></SOAP-ENV:Body></SOAP-ENV:Envelope>");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(m.canonical, match, std::regex(shape))) << m.canonical;
  EXPECT_NE(match[1], match[2]);  // token and Body ids are drawn independently
  // In the tree the token's attributes are in the order they were set.
  TElXMLDOMNode* token = m.document->DocumentElement()->FirstChild()->FirstChild()->FirstChild();
  // Canonical form sorts attributes, so only the tree can show that ValueType was set first.
  EXPECT_EQ(Utf16ToUtf8(token->As<TElXMLDOMElement>()->FirstAttribute()->NodeName()), "ValueType");
}

TEST(WssSignatureHandler, KeepsAnExistingHeaderAndBodyId) {
  const std::string existing = "<wsse:Security xmlns:wsse='" + Utf16ToUtf8(kWsseNamespace) + "'><t/></wsse:Security>";
  SignedMessage m = SignBody(Envelope("<SOAP-ENV:Header><h/>" + existing + "</SOAP-ENV:Header>",
                                      "<SOAP-ENV:Body Id='cuerpo'>x</SOAP-ENV:Body>"));
  // The new Security block is added after the existing one rather than merged into it, and the
  // header's earlier blocks keep their places.
  EXPECT_NE(m.canonical.find("<SOAP-ENV:Header><h></h><wsse:Security xmlns:wsse=\"" + Utf16ToUtf8(kWsseNamespace) +
                             "\"><t></t></wsse:Security><wsse:Security "),
            std::string::npos)
      << m.canonical;
  // The Body's existing Id becomes the reference target, and no wsu:Id is added to it.
  EXPECT_NE(m.canonical.find("<ds:Reference URI=\"#cuerpo\">"), std::string::npos);
  EXPECT_NE(m.canonical.find("<SOAP-ENV:Body Id=\"cuerpo\">x</SOAP-ENV:Body>"), std::string::npos);
  // With an embedded token, KeyInfo refers to the token and holds no X509Data.
  EXPECT_EQ(m.canonical.find("X509Data"), std::string::npos);
}

TEST(WssSignatureHandler, HeaderTakesTheEnvelopesDefaultNamespace) {
  SignedMessage m = SignBody("<Envelope xmlns='http://www.w3.org/2003/05/soap-envelope'><Body>x</Body></Envelope>");
  // rfind at position 0 checks that the text starts this way: the new Header is unprefixed and
  // comes right after the envelope's start tag.
  EXPECT_EQ(m.canonical.rfind("<Envelope xmlns=\"http://www.w3.org/2003/05/soap-envelope\"><Header><wsse:Security ", 0), 0u)
      << m.canonical;
}

// Each failure leaves the message as it was.
TEST(WssSignatureHandler, FailuresChangeNothing) {
  const std::string xml = Envelope("", "<SOAP-ENV:Body>x</SOAP-ENV:Body>");
  auto signer = Certificate("signer-cert.pem", "signer.key");
  struct Case {
    const char* error;
    std::function<void(TElXMLSOAPMessage&, TElXMLWSSSignatureHandler&)> act;
  };
  auto body = [](TElXMLSOAPMessage& message) { return message.Envelope()->Body()->XMLElement(); };
  const Case cases[] = {
      {"EElXMLSOAPSecurityError: The signature handler is not attached to the envelope",
       [&](TElXMLSOAPMessage&, TElXMLWSSSignatureHandler& h) { h.Sign(signer, wecInBinarySecurityToken); }},
      {"EElXMLSOAPSecurityError: No certificate",
       [&](TElXMLSOAPMessage& msg, TElXMLWSSSignatureHandler& h) {
         msg.AddSignature(h);
         h.AddReference(body(msg), true);
         h.Sign(nullptr, wecInBinarySecurityToken);
       }},
      {"EElXMLSOAPSecurityError: Nothing to sign",
       [&](TElXMLSOAPMessage& msg, TElXMLWSSSignatureHandler& h) {
         msg.AddSignature(h);
         h.Sign(signer, wecInBinarySecurityToken);
       }},
      {"EElXMLSOAPSecurityError: No XML element available.",
       [&](TElXMLSOAPMessage& msg, TElXMLWSSSignatureHandler& h) {
         msg.AddSignature(h);
         h.AddReference(nullptr, true);
       }},
      {"EElXMLSOAPSecurityError: Unsupported certificate public key algorithm",
       [&](TElXMLSOAPMessage& msg, TElXMLWSSSignatureHandler& h) {
         msg.AddSignature(h);
         h.AddReference(body(msg), true);
         h.Sign(Certificate("ec.pem", "ec.key"), wecInBinarySecurityToken);
       }},
      {"EElXMLSecurityError: RSA key data expected.",
       [&](TElXMLSOAPMessage& msg, TElXMLWSSSignatureHandler& h) {
         msg.AddSignature(h);
         h.AddReference(body(msg), true);
         h.Sign(Certificate("signer-cert.pem"), wecInBinarySecurityToken);
       }},
      {"EElXMLSOAPSecurityError: Unsupported certificate embedding method",
       [&](TElXMLSOAPMessage& msg, TElXMLWSSSignatureHandler& h) {
         msg.AddSignature(h);
         h.AddReference(body(msg), true);
         h.Sign(signer, wecInSignature);
       }},
  };
  // Each case gets a fresh document, message and handler.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    auto document = Load(xml);
    TElXMLSOAPMessage message;
    message.LoadFromXML(document.get());
    TElXMLWSSSignatureHandler handler;
    // The reference's id is set before signing; the rest must not change.
    std::string before = Canonical(*document);
    EXPECT_EQ(Failure([&] { c.act(message, handler); }), c.error);
    // Removes a wsu:Id, with its namespace declaration, that AddReference may have added before
    // the failure.
    std::string after = std::regex_replace(Canonical(*document), std::regex(" xmlns:wsu=\"[^\"]*\" wsu:Id=\"id-[0-9]+\""), "");
    EXPECT_EQ(after, before);
    // A failed attempt leaves no Security block behind.
    EXPECT_EQ(message.SecurityCount(), 0);
  }
}

TEST(WssSignatureHandler, SignsOnceAndTakesNoReferencesAfterwards) {
  auto document = Load(Envelope("", "<SOAP-ENV:Body>x</SOAP-ENV:Body>"));
  TElXMLSOAPMessage message;
  message.LoadFromXML(document.get());
  TElXMLWSSSignatureHandler handler;
  message.AddSignature(handler);
  TElXMLDOMElement* body = message.Envelope()->Body()->XMLElement();
  handler.AddReference(body, true);
  handler.Sign(Certificate("signer-cert.pem", "signer.key"), wecInBinarySecurityToken);
  std::string signed_once = Canonical(*document);
  const char* already = "EElXMLSOAPSecurityError: Cannot sign (signature already calculated)";
  // Once the signature is calculated, both another reference and a second Sign fail with the same
  // text.
  EXPECT_EQ(Failure([&] { handler.AddReference(body, true); }), already);
  EXPECT_EQ(Failure([&] { handler.Sign(Certificate("signer-cert.pem", "signer.key"), wecInBinarySecurityToken); }),
            already);
  EXPECT_EQ(Canonical(*document), signed_once);
  // Reloading detaches the handler; a reference to the document element is "".
  message.LoadFromXML(document.get());
  EXPECT_EQ(handler.Message(), nullptr);
  message.AddSignature(handler);
  // The handler can be attached again and take references after the reload.
  handler.AddReference(document->DocumentElement(), true);
  EXPECT_EQ(handler.References().Reference(0)->URI(), u"");
}

}  // namespace
}  // namespace quelvo
