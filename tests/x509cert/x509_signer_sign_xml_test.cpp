// SignXmlAnswer: the signing action's answer bytes, written straight from
// the signed tree, are SignXml's text in the answer's encoding.
#include <gtest/gtest.h>

#include "platform/charset.h"
#include "platform/unicode.h"
#include "tests/platform/test_files.h"
#include "x509cert/x509_signer.h"
#include "xmlsec/writer/character_references.h"

namespace quelvo {
namespace {

class SignXmlAnswer : public ::testing::Test {
 protected:
  // Each test's signer holds the fixture certificate with its private key, read from signer.p12
  // with its password; the ASSERT stops the test if it cannot be read.
  void SetUp() override {
    ASSERT_TRUE(cert_.LoadFromPfx(Utf8ToUtf16(testing::FixturePath("signer.p12")), u"quelvo-test"));
    signer_.AssignX509Certificate(cert_, true, false);
  }

  // A fresh component holding `document`, as the signing action fills it.
  static void Load(TXMLDocument& xml, const std::u16string& document) {
    // Deactivating and clearing first leaves the component holding only `document`; the options
    // are set before activation parses it.
    xml.SetActive(false);
    xml.ClearLines();
    xml.AddLine(document);
    xml.SetParseOptions(0);
    xml.SetActive(true);
  }

  // Text and Answer each parse their own component, so both results start from the same unsigned
  // text rather than from a tree already signed.
  std::u16string Text(const std::u16string& document) {
    TXMLDocument xml;
    Load(xml, document);
    return signer_.SignXml(xml);
  }

  std::string Answer(const std::u16string& document, const SingleByteCharset* charset) {
    TXMLDocument xml;
    Load(xml, document);
    return signer_.SignXmlAnswer(xml, charset);
  }

  TX509Certificate cert_;
  TX509Signer signer_;
};

TEST_F(SignXmlAnswer, IsTheTextOfSignXmlInTheAnswersEncoding) {
  const std::u16string documents[] = {
      u"<?xml version=\"1.0\"?>\r\n<a b=\"\u0416\">\u00E9\u20AC\u0416\U0001F600 &#13;x\r\ny</a>\r\n",
      u"<a><![CDATA[\u0416 ]]]]><c d='\u00E9'/><?p \u00E9?></a>",
      u"<!DOCTYPE a [<!ENTITY e \"\u0416<b/>\">]><a>&e;</a>",
  };
  // IBM037 is EBCDIC, in which ASCII letters are not their own byte values; its comparisons run
  // only when Find returns a table.
  const SingleByteCharset* cp1252 = SingleByteCharset::Find("windows-1252");
  const SingleByteCharset* ebcdic = SingleByteCharset::Find("IBM037");
  for (const std::u16string& document : documents) {
    SCOPED_TRACE(Utf16ToUtf8(document));
    std::u16string text = Text(document);
    // With no code page the answer is the UTF-8 bytes of SignXml's text; with one, each character
    // the code page lacks must come out as the character reference EncodeWithCharacterReferences
    // writes for it.
    EXPECT_EQ(Answer(document, nullptr), Utf16ToUtf8(text));
    EXPECT_EQ(Answer(document, cp1252), EncodeWithCharacterReferences(text, *cp1252));
    // A code page in which ASCII is not its own bytes takes the text's way.
    if (ebcdic) {
      EXPECT_FALSE(ebcdic->IsAsciiCompatible());
      EXPECT_EQ(Answer(document, ebcdic), EncodeWithCharacterReferences(text, *ebcdic));
    }
  }
}

TEST_F(SignXmlAnswer, RefusesANameTheCodePageCannotHold) {
  try {
    // U+0416 is outside windows-1252, and a character reference cannot stand in an element name,
    // so the answer throws EXMLDocError naming the code point and the code page. With no code
    // page, the same name is written as its UTF-8 bytes D0 96.
    Answer(u"<a><\u0416/></a>", SingleByteCharset::Find("windows-1252"));
    ADD_FAILURE() << "no error";
  } catch (const EXMLDocError& e) {
    EXPECT_EQ(e.Message(), "A name holds the character U+0416, which windows-1252 cannot hold and no character "
                           "reference can stand for there");
  }
  EXPECT_NE(Answer(u"<a><\u0416/></a>", nullptr).find("<\xD0\x96></\xD0\x96>"), std::string::npos);
}

}  // namespace
}  // namespace quelvo
