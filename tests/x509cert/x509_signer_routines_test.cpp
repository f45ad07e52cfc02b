/*
 * Exercises TX509Signer's standalone helpers: base64 wrapping of signature text, stripping an XML
 * declaration, trimming, picking a signature element among a root's children, and SignCode's
 * refusal without a private key. Each test builds its own signer or document, so no state passes
 * between them.
 */
#include <gtest/gtest.h>

#include "platform/user_message.h"
#include "x509cert/x509_signer.h"

namespace quelvo {
namespace {

TEST(X509SignerRoutines, FormatSignatureTextWrapsLongBase64Only) {
  TX509Signer signer;
  // 344 units split as 5 × 64 + 24, so the wrapped form is a leading newline, five full 64-unit
  // lines and one 24-unit line, each ending in a newline. A base64 text of exactly 64 units, and
  // normal text of any length, are left as they are.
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
  // Trimming removes leading and trailing CR, LF, space, tab and U+0001, so text made only of
  // those becomes empty.
  EXPECT_EQ(TrimText(u"\r\n \x01<a/>\t\r\n"), u"<a/>");
  EXPECT_EQ(TrimText(u" \r\n"), u"");
}

TEST(X509SignerRoutines, FindSignatureNodeTakesLastUnprefixedInAnyCase) {
  TXMLDocument doc;
  // Only unprefixed direct children named signature in any letter case count, and the last wins:
  // n='2' is chosen over SIGNATURE, and ds:Signature is passed over.
  doc.AddLine(u"<r xmlns:ds='urn:d'><SIGNATURE n='1'/><x/><signature n='2'/><ds:Signature/></r>");
  doc.SetActive(true);
  std::optional<TXMLNode> found = TX509Signer::FindSignatureNode(doc.DocumentElement());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Xml(), u"<signature n='2'/>");
  doc.SetActive(false);
  doc.ClearLines();
  // ds:Signature is prefixed and the plain Signature is a grandchild, so nothing is found.
  doc.AddLine(u"<r xmlns:ds='urn:d'><ds:Signature/><a><Signature/></a></r>");
  doc.SetActive(true);
  EXPECT_FALSE(TX509Signer::FindSignatureNode(doc.DocumentElement()));
}

TEST(X509SignerRoutines, SignCodeReportsMissingKeyAndReturnsEmpty) {
  std::vector<std::string> messages;
  // The previous handler is put back before the captured messages are compared.
  UserMessageHandler previous = SetUserMessageHandler([&](std::string_view m) { messages.emplace_back(m); });
  TX509Signer signer;
  EXPECT_EQ(signer.SignCode(u"anything"), u"");
  SetUserMessageHandler(previous);
  EXPECT_EQ(messages, std::vector<std::string>{"No hay Clave Privada Disponible para firmar."});
}

}  // namespace
}  // namespace quelvo
