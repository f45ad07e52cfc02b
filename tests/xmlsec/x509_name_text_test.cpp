/*
 * Checks the text forms of certificate data: DistinguishedNameText writes a name's attributes last
 * one first, with a short type name where it has one and the dotted identifier otherwise, escaping
 * special characters, and SerialNumberText writes serial bytes, read most significant first, as
 * decimal or as uppercase hex.
 */
#include "xmlsec/signature/x509_name_text.h"

#include <gtest/gtest.h>

namespace quelvo {
namespace {

using Attr = TElX509Certificate::NameAttribute;
using namespace std::string_literals;

TEST(X509NameText, ReverseOrderShortTypesAndEscapes) {
  std::vector<Attr> name = {
      {"2.5.4.6", 19, u"UY"},
      {"2.5.4.10", 12, u"Acme, S.A. <\"x\">"},
      {"2.5.4.5", 19, u"RUC=21"},
      {"1.2.840.113549.1.9.1", 22, u"a+b@c.uy"},
      {"2.5.4.3", 12, u"#1 Jos\u00e9;\\"},
      {"2.5.4.11", 12, u" x\ty "},
  };
  EXPECT_EQ(DistinguishedNameText(name),
            u"OU=\\20x\\09y\\20, CN=\\#1 Jos\u00e9\\;\\\\, E=a\\+b@c.uy, 2.5.4.5=RUC\\=21, "
            u"O=Acme\\, S.A. \\<\\\"x\\\"\\>, C=UY");
  EXPECT_EQ(DistinguishedNameText({}), u"");
}

TEST(X509NameText, SerialNumberDecimalAndHex) {
  struct Case { std::string bytes; std::u16string decimal; std::u16string hex; };
  const Case cases[] = {
      {"", u"0", u""},
      {std::string("\0", 1), u"0", u"00"},
      {"\x01", u"1", u"01"},
      {"\x3B\x9A\xCA\x00"s, u"1000000000", u"3B9ACA00"},
      {"\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s, u"18446744073709551615", u"00FFFFFFFFFFFFFFFF"},
      {"\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF",
       u"730750818665451459101842416358141509827966271487", u"7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SerialNumberText(c.bytes, false), c.decimal);
    EXPECT_EQ(SerialNumberText(c.bytes, true), c.hex);
  }
}

}  // namespace
}  // namespace quelvo
