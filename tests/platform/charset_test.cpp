#include "platform/charset.h"

#include <gtest/gtest.h>

#include "platform/base64.h"
#include "platform/unicode.h"

namespace quelvo {
namespace {

TEST(Charset, KnownNamesAndAliases) {
  struct Case { const char* name; const char* canonical; };
  for (const Case& c : {Case{"ISO-8859-1", "iso-8859-1"}, Case{"latin1", "iso-8859-1"},
                        Case{"cp1252", "windows-1252"}, Case{"Windows-1250", "windows-1250"},
                        Case{"iso8859-15", "iso-8859-15"}}) {
    const SingleByteCharset* cs = SingleByteCharset::Find(c.name);
    ASSERT_NE(cs, nullptr) << c.name;
    EXPECT_EQ(cs->Name(), c.canonical);
  }
  EXPECT_EQ(SingleByteCharset::Find("no-such-charset"), nullptr);
  EXPECT_EQ(SingleByteCharset::Find("shift_jis"), nullptr);  // not single-byte
}

TEST(Charset, Windows1252RoundTripAndSubstitute) {
  const SingleByteCharset& cs = *SingleByteCharset::Find("windows-1252");
  EXPECT_EQ(cs.Decode("\x80\xE9"), u"\u20AC\u00E9");
  EXPECT_EQ(cs.Encode(u"\u20AC\u00E9"), "\x80\xE9");
  EXPECT_EQ(cs.Encode(u"a\u0416\U0001F600b"), "a??b");  // a pair is one character
}

TEST(Unicode, StrictUtf8) {
  EXPECT_EQ(Utf8ToUtf16("\xC3\xA9\xF0\x9F\x98\x80"), u"\u00E9\U0001F600");
  for (const char* bad : {"\xC3", "\xC0\x80", "\xED\xA0\x80", "\xFF"})
    EXPECT_FALSE(TryUtf8ToUtf16(bad)) << bad;
  EXPECT_EQ(Utf16ToUtf8(u"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(Base64, RoundTripAndRejects) {
  for (std::string s : {"", "f", "fo", "foo", "foob", "fooba", "foobar"})
    EXPECT_EQ(DecodeBase64(EncodeBase64(s)), s);
  EXPECT_EQ(EncodeBase64("foobar"), "Zm9vYmFy");
  EXPECT_EQ(DecodeBase64("Zm9v\r\nYmE="), "fooba");
  EXPECT_FALSE(DecodeBase64("Zm9v!"));
  EXPECT_FALSE(DecodeBase64("Zm9"));
}

}  // namespace
}  // namespace quelvo
