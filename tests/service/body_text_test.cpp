/*
 * Checks two text helpers of the service against fixed tables. DecodeBodyBase64 turns UTF-16
 * base64 text into bytes, and ReferenceUnencodableCharacters replaces characters that windows-1252
 * cannot hold with numeric references, but only in text and attribute values.
 */
#include <gtest/gtest.h>

#include "platform/charset.h"
#include "service/answer_references.h"
#include "service/body_base64.h"

namespace quelvo {
namespace {

// Decoding goes by whole four-character groups and never rejects input. "QUJDRA" yields "ABC" from
// "QUJD", and the two-character rest is dropped.
TEST(BodyBase64, DecodesWithoutSkippingOrRejecting) {
  struct Case { std::u16string text; std::string bytes; };
  const Case cases[] = {
      {u"", ""},
      {u"QUJD", "ABC"},
      {u"QUI=", "AB"},
      {u"QQ==", "A"},
      {u"QUJD\r\n", "ABC"},         // the line break is cut with the remainder
      {u"QUJDRA", "ABC"},           // unpadded rest dropped
      {u"QUI=\r\n", "AB"},
      {u"\n///", "\xFF\xFF\xFF"},   // outside the alphabet counts as 63
      {u"=///", "\xFF\xFF\xFF"},
      {u"Q\u00E9==", "C"},
      {u"QUJD\r\nRA==", "ABC\xFF\xF4@"},  // no "=" at the end after the cut
  };
  for (const Case& c : cases) {
    std::string got = DecodeBodyBase64(c.text);
    // The failure message narrows each UTF-16 unit to a char, which reads correctly only for ASCII
    // cases.
    EXPECT_EQ(got, c.bytes) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(AnswerReferences, ReferencesOnlyInTextAndAttributeValues) {
  // The result of Find is dereferenced directly, so the test presumes that windows-1252 is a known
  // charset.
  const SingleByteCharset& cp1252 = *SingleByteCharset::Find("windows-1252");
  struct Case { std::u16string in; std::u16string out; };
  const Case cases[] = {
      {u"<a b=\"\u00E9\u0416\">\u20AC\u0416</a>", u"<a b=\"\u00E9&#1046;\">\u20AC&#1046;</a>"},
      {u"<a b='x>\u0416'>y</a>", u"<a b='x>&#1046;'>y</a>"},
      {u"<a>\U0001F600</a>", u"<a>&#128512;</a>"},
      {u"<\u0416 \u0416=\"1\"/>", u"<\u0416 \u0416=\"1\"/>"},
      {u"<a><!--\u0416--><?p \u0416?><![CDATA[\u0416]]></a>",
       u"<a><!--\u0416--><?p \u0416?><![CDATA[\u0416]]></a>"},
      {u"<!DOCTYPE a [<!ENTITY e \"\u0416\">]><a>\u0416</a>",
       u"<!DOCTYPE a [<!ENTITY e \"\u0416\">]><a>&#1046;</a>"},
  };
  // U+0416 becomes &#1046; while U+00E9 and U+20AC stay, since windows-1252 holds them. Element
  // and attribute names, comments, processing instructions, CDATA and the DOCTYPE keep the
  // character unchanged.
  for (const Case& c : cases) EXPECT_EQ(ReferenceUnencodableCharacters(c.in, cp1252), c.out);
}

}  // namespace
}  // namespace quelvo
