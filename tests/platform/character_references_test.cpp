/*
 * Checks that ReferenceUnencodableCharacters turns characters windows-1252 cannot hold into
 * decimal references only in text and attribute values, leaving names, comments, processing
 * instructions, CDATA and DOCTYPE declarations as they are.
 */
#include "platform/xml_document/character_references.h"

#include <gtest/gtest.h>

namespace quelvo {
namespace {

TEST(CharacterReferences, ReferencesOnlyInTextAndAttributeValues) {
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
  // A character outside the BMP becomes one reference to its full code point, e.g. U+1F600 as
  // &#128512;.
  for (const Case& c : cases) EXPECT_EQ(ReferenceUnencodableCharacters(c.in, cp1252), c.out);
}

}  // namespace
}  // namespace quelvo
