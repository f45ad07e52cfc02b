/*
 * Tests writing UTF-16 XML into a single-byte charset, where a character the charset lacks becomes
 * a decimal character reference. That happens only in text and attribute values, and CDATA
 * sections are split so that the reference sits between them. In names and processing instructions
 * no reference is allowed, so such a character raises an error that names it. The streaming
 * encoder must give the same bytes as the whole-string function however its input is cut.
 */
#include "xmlsec/writer/character_references.h"

#include <gtest/gtest.h>

#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

// The encoder fed `in` in pieces of `piece` characters.
std::string EncodeInPieces(std::u16string_view in, std::size_t piece, const SingleByteCharset& charset) {
  // Finish flushes whatever the encoder still holds, such as half a surrogate pair or the start of
  // a markup opener cut at a piece boundary.
  std::string out;
  TCharacterReferenceEncoder encoder(charset, out);
  for (std::size_t at = 0; at < in.size(); at += piece) encoder.Write(in.substr(at, piece));
  encoder.Finish();
  return out;
}

TEST(CharacterReferences, ReferencesOnlyInTextAndAttributeValues) {
  // Lone surrogates become references to their own code units, for example 0xD800 as &#55296;.
  const std::u16string kHigh(1, char16_t{0xD800}), kLow(1, char16_t{0xDC00});
  const SingleByteCharset& cp1252 = *SingleByteCharset::Find("windows-1252");
  struct Case { std::u16string in; std::u16string out; };
  // Characters windows-1252 holds, such as U+00E9 and U+20AC, stay as bytes; U+0416 becomes
  // &#1046;, and the pair for U+1F600 becomes the single reference &#128512;.
  const Case cases[] = {
      {u"<a b=\"\u00E9\u0416\">\u20AC\u0416</a>", u"<a b=\"\u00E9&#1046;\">\u20AC&#1046;</a>"},
      {u"<a b='x>\u0416'>y</a>", u"<a b='x>&#1046;'>y</a>"},
      {u"<a>\U0001F600</a>", u"<a>&#128512;</a>"},
      {u"<a><!--\u0416--><?p \u00E9?></a>", u"<a><!--\u0416--><?p \u00E9?></a>"},
      {u"<!DOCTYPE a [<!ENTITY e \"\u0416\">]><a>\u0416</a>",
       u"<!DOCTYPE a [<!ENTITY e \"\u0416\">]><a>&#1046;</a>"},
      // In CDATA the reference goes between two sections: the same text.
      {u"<a><![CDATA[\u2192Hola\u2190 <\u0416>]]></a>",
       u"<a>&#8594;<![CDATA[Hola]]>&#8592;<![CDATA[ <]]>&#1046;<![CDATA[>]]></a>"},
      {u"<a><![CDATA[\u0416\U0001F600]]><![CDATA[]]></a>", u"<a>&#1046;&#128512;<![CDATA[]]></a>"},
      // Bytes windows-1252 leaves undefined are no way to carry U+0081.
      {u"<a b='\u0081'>\u008D\u0080</a>", u"<a b='&#129;'>&#141;&#128;</a>"},
      // Markup ends where its closing characters first appear, cut off or not.
      {u"<a><![CDATA[]]]>\u0416<?p?><!---->\u0416<!-->\u0416</a>",
       u"<a><![CDATA[]]]>&#1046;<?p?><!---->&#1046;<!-->&#1046;</a>"},
      {u"<a>\u0416<![CDATA[x]\u0416", u"<a>&#1046;<![CDATA[x]]]>&#1046;"},
      {u"<a><![CDATA[", u"<a><![CDATA["},
      {u"<a><!-", u"<a><!-"},
      {u"<a>" + kHigh + u"<", u"<a>&#55296;<"},
      {u"<a>" + kLow + kHigh, u"<a>&#56320;&#55296;"},
  };
  for (const Case& c : cases) {
    std::string expected = cp1252.Encode(c.out);
    EXPECT_EQ(EncodeWithCharacterReferences(c.in, cp1252), expected);
    // Cut anywhere, even inside a surrogate pair or "<![CDATA[", the same bytes.
    for (std::size_t piece = 1; piece < c.in.size(); ++piece)
      ASSERT_EQ(EncodeInPieces(c.in, piece, cp1252), expected) << "pieces of " << piece;
  }
}

TEST(CharacterReferences, RefusesWhatNoReferenceCanCarry) {
  // Each message gives the code point in hex and says where it occurred: a processing instruction
  // or a name, where references cannot go.
  const SingleByteCharset& latin1 = SingleByteCharset::Latin1();
  struct Case { std::u16string in; std::string message; };
  const Case cases[] = {
      {u"<a><?p \u201Cx\u201D?></a>",
       "A processing instruction holds the character U+201C, which iso-8859-1 cannot hold and no character "
       "reference can stand for there"},
      {u"<\u0416/>", "A name holds the character U+0416, which iso-8859-1 cannot hold and no character reference "
                     "can stand for there"},
      {u"<a \U0001F600='1'/>", "A name holds the character U+1F600, which iso-8859-1 cannot hold and no character "
                               "reference can stand for there"},
  };
  for (const Case& c : cases) {
    try {
      EncodeWithCharacterReferences(c.in, latin1);
      // Reached only when no exception was thrown, which counts as a failure.
      ADD_FAILURE() << "no error";
    } catch (const EElXMLUnencodableError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

}  // namespace
}  // namespace quelvo
