/*
 * Table tests for text helpers. ExtractField picks a 1-based field from a delimited string.
 * DistinguishedNameString writes name attributes as slash text. ReversedDistinguishedName turns
 * slash text into comma form, last piece first. ExtractRut reads the RUT from a subject.
 */
#include <gtest/gtest.h>

#include "platform/unicode.h"
#include "x509cert/distinguished_name.h"
#include "x509cert/extract_field.h"

namespace quelvo {
namespace {

TEST(ExtractField, Table) {
  struct Case { std::u16string text; int field; bool trim; std::u16string result; };
  // Both the given delimiter and "|" split fields, and quotes shelter only the delimiter. A field
  // past the end is empty. Trimming removes spaces, tabs and line breaks.
  for (const Case& c : {Case{u"a,\"b,c\",d", 2, false, u"b,c"},
                        Case{u"a|b,c", 2, false, u"b"},
                        Case{u"a,,c", 2, false, u""},
                        Case{u"a,b", 3, false, u""},
                        Case{u"a,b", 2, false, u"b"},
                        Case{u"", 1, false, u""},
                        Case{u"\"x|y\",z", 2, false, u"y"},  // a bar splits even inside quotes
                        Case{u" \t a b \r\n,c", 1, true, u"a b"},
                        Case{u" \t a b ,c", 1, false, u" \t a b "}})
    EXPECT_EQ(ExtractField(c.text, c.field, u',', c.trim), c.result)
        << Utf16ToUtf8(c.text) << " #" << c.field;
}

TEST(DistinguishedName, SlashStringUsesShortNamesAndEscapesNothing) {
  using A = TElX509Certificate::NameAttribute;
  std::vector<A> name = {{"2.5.4.6", 19, u"UY"},
                         {"2.5.4.10", 12, u"A/B=C"},
                         {"2.5.4.5", 19, u"RUC210000000019"},
                         {"1.2.840.113549.1.9.1", 22, u"x@y.uy"},
                         {"0.9.2342.19200300.100.1.25", 22, u"uy"},
                         {"2.5.4.97", 12, u"VATUY-1"},
                         {"2.5.4.3", 12, u"Ñandú"}};
  EXPECT_EQ(DistinguishedNameString(name),
            u"/C=UY/O=A/B=C/SN=RUC210000000019/E=x@y.uy/DC=uy/2.5.4.97=VATUY-1/CN=Ñandú");
  EXPECT_EQ(DistinguishedNameString({}), u"/");
}

TEST(DistinguishedName, ReversedIssuer) {
  struct Case { std::u16string slash; std::u16string reversed; };
  // The pieces are joined last to first with commas. A "/" inside a value makes a piece of its
  // own, and an empty piece ends the result.
  for (const Case& c : {Case{u"/C=UY/O=Tax Office/CN=Issuing CA", u"CN=Issuing CA,O=Tax Office,C=UY"},
                        Case{u"/O=A/B/CN=X", u"CN=X,B,O=A"},
                        Case{u"/O=A//CN=X", u"O=A"},  // stops at the empty piece
                        Case{u"/", u""},
                        Case{u"/CN=Solo", u"CN=Solo"}})
    EXPECT_EQ(ReversedDistinguishedName(c.slash), c.reversed) << Utf16ToUtf8(c.slash);
}

TEST(DistinguishedName, Rut) {
  struct Case { std::u16string subject; std::u16string rut; };
  // Only the first "SN=RUC" counts, and the result may run into the attributes after it. A
  // lower-case "sn" or a CI serial gives "".
  for (const Case& c : {Case{u"/C=UY/SN=RUC210000000019/CN=X", u"210000000019"},
                        Case{u"/C=UY/SN=CI12345678/CN=X", u""},
                        Case{u"/C=UY/CN=X", u""},
                        Case{u"/C=UY/SN=RUC2100", u"2100"},
                        Case{u"/CN=X/SN=RUC1/SN=RUC2", u"1/SN=RUC2"},  // the first marker counts
                        Case{u"/C=UY/sn=RUC210000000019", u""}})
    EXPECT_EQ(ExtractRut(c.subject), c.rut) << Utf16ToUtf8(c.subject);
}

}  // namespace
}  // namespace quelvo
