/*
 * Checks that UrlDecode turns "+" into a space and %XX escapes into bytes read as UTF-8, and which
 * exception and message each malformed input gets.
 */
#include "service/url_decode.h"

#include <gtest/gtest.h>

#include "platform/exception.h"

namespace quelvo {
namespace {

TEST(UrlDecode, DecodesFieldText) {
  struct Case { std::u16string in, out; };
  for (const Case& c : {
           Case{u"abc+def%2B", u"abc def+"},
           Case{u"100%%", u"100%"},
           Case{u"%41%62", u"Ab"},
           Case{u"%C3%A9%e2%82%ac", u"\u00E9\u20AC"},
       }) {
    EXPECT_EQ(UrlDecode(c.in), c.out);
  }
  // Characters above ASCII travel as their UTF-8 bytes and come back whole,
  // also next to escapes and in surrogate pairs.
  EXPECT_EQ(UrlDecode(u"\u00E9=%C3%A9 \U0001F600"), u"\u00E9=\u00E9 \U0001F600");
  EXPECT_EQ(UrlDecode(u""), u"");
}

TEST(UrlDecode, ReportsMalformedEscapes) {
  struct Case { std::u16string in; std::string message; };
  for (const Case& c : {
           // The position is the 1-based place of the "%". An escape cut short by the end of the
           // text gets one message, and a non-hex digit gets another that quotes the escape.
           Case{u"ab%", "Error decoding URL style (%XX) encoded string at position 3"},
           Case{u"x%4", "Error decoding URL style (%XX) encoded string at position 2"},
           Case{u"%G1", "Invalid URL encoded character (%G1) at position 1"},
           Case{u"a=%4z", "Invalid URL encoded character (%4z) at position 3"},
       }) {
    try {
      UrlDecode(c.in);
      ADD_FAILURE() << c.message;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // Well-formed escapes whose bytes are not UTF-8 throw EEncodingError: a lone lead byte, a
  // truncated sequence, an overlong form and an encoded surrogate.
  for (const char16_t* not_utf8 : {u"%e9", u"%C3", u"%C0%80", u"%ED%A0%80"})
    EXPECT_THROW(UrlDecode(not_utf8), EEncodingError);
}

}  // namespace
}  // namespace quelvo
