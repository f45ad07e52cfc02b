#include <gtest/gtest.h>

#include "platform/base64_decoder.h"

namespace quelvo {
namespace {

TEST(Base64Loose, DecodesWithoutSkippingOrRejecting) {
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
    std::string got = DecodeBase64Loose(c.text);
    EXPECT_EQ(got, c.bytes) << std::string(c.text.begin(), c.text.end());
  }
}

}  // namespace
}  // namespace quelvo
