#include <gtest/gtest.h>

#include "platform/user_message.h"
#include "x509cert/x509_signer.h"

namespace quelvo {
namespace {

TEST(X509SignerRoutines, FormatSignatureTextWrapsLongBase64Only) {
  TX509Signer signer;
  std::u16string b344(344, u'A'), b64(64, u'B'), n100(100, u'C');
  signer.FormatSignatureText(nullptr, b344, ttBase64, 2, u"");
  std::u16string expected = u"\n";
  for (int i = 0; i < 5; ++i) expected += std::u16string(64, u'A') + u"\n";
  expected += std::u16string(24, u'A') + u"\n";
  EXPECT_EQ(b344, expected);
  signer.FormatSignatureText(nullptr, b64, ttBase64, 2, u"");
  EXPECT_EQ(b64, std::u16string(64, u'B'));
  signer.FormatSignatureText(nullptr, n100, ttNormal, 2, u"");
  EXPECT_EQ(n100, std::u16string(100, u'C'));
}

TEST(X509SignerRoutines, StripXmlDeclarationAndTrim) {
  struct Case { std::u16string in, out; };
  const Case cases[] = {
      {u"<?xml version=\"1.0\"?>\r\n<a/>", u"\r\n<a/>"},
      {u"<a/>", u"<a/>"},
      {u"<?xml-stylesheet href='s'?><a/>", u"<a/>"},
      {u"<a>x</a><?xml version='1.0'?>", u"x</a><?xml version='1.0'?>"},
  };
  for (const Case& c : cases) EXPECT_EQ(TX509Signer::StripXmlDeclaration(c.in), c.out);
  EXPECT_EQ(TrimText(u"\r\n \x01<a/>\t\r\n"), u"<a/>");
  EXPECT_EQ(TrimText(u" \r\n"), u"");
}

TEST(X509SignerRoutines, FindSignatureNodeTakesTheLastUnprefixedXmlSignature) {
  // Only the XML Signature element: a Signature of the client's own
  // vocabulary is data and stays.
  const std::u16string dsig = u"'http://www.w3.org/2000/09/xmldsig#'";
  struct Case {
    std::u16string document;
    std::u16string found;  // empty: none
  } cases[] = {
      {u"<r xmlns:ds=" + dsig + u"><Signature xmlns=" + dsig + u" n='1'/><x/><Signature xmlns=" + dsig +
           u" n='2'/><ds:Signature/></r>",
       u"<Signature xmlns=" + dsig + u" n='2'/>"},
      {u"<r xmlns=" + dsig + u"><Signature n='3'/><a><Signature/></a></r>", u"<Signature n='3'/>"},
      {u"<r xmlns='urn:invoice'><Signature>Juan</Signature></r>", u""},
      {u"<r><Signature/><SIGNATURE xmlns=" + dsig + u"/><signature xmlns=" + dsig + u"/></r>", u""},
      {u"<r xmlns:ds=" + dsig + u"><ds:Signature/><Signature/></r>", u""},
  };
  for (const Case& c : cases) {
    TXMLDocument doc;
    doc.AddLine(c.document);
    doc.SetActive(true);
    std::optional<TXMLNode> found = TX509Signer::FindSignatureNode(doc.DocumentElement());
    EXPECT_EQ(found ? found->Xml() : u"", c.found);
  }
}

TEST(X509SignerRoutines, SignCodeReportsMissingKeyAndReturnsEmpty) {
  std::vector<std::string> messages;
  UserMessageHandler previous = SetUserMessageHandler([&](std::string_view m) { messages.emplace_back(m); });
  TX509Signer signer;
  EXPECT_EQ(signer.SignCode(u"anything"), u"");
  SetUserMessageHandler(previous);
  EXPECT_EQ(messages, std::vector<std::string>{"No hay Clave Privada Disponible para firmar."});
}

}  // namespace
}  // namespace quelvo
