/*
 * Tests the single-byte charsets, strict UTF-8 conversion and Base64. It covers names and aliases
 * resolving to canonical names, windows-1252 encoding and decoding, byte-by-byte agreement with
 * the system's iconv, and Base64 round trips and rejections.
 */
#include "platform/charset.h"

#include <gtest/gtest.h>
#include <iconv.h>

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
  // Multi-byte and UTF encodings are no single-byte charsets, so Find gives null for them, as for
  // unknown names.
  for (const char* multi_byte : {"shift_jis", "UTF-8", "utf8", "UTF-16"})
    EXPECT_EQ(SingleByteCharset::Find(multi_byte), nullptr) << multi_byte;
}

TEST(Charset, Windows1252RoundTripAndSubstitute) {
  const SingleByteCharset& cs = *SingleByteCharset::Find("windows-1252");
  EXPECT_EQ(cs.Decode("\x80\xE9"), u"\u20AC\u00E9");
  EXPECT_EQ(cs.Encode(u"\u20AC\u00E9"), "\x80\xE9");
  // A surrogate pair is one character, so the emoji becomes a single "?", not two.
  EXPECT_EQ(cs.Encode(u"a\u0416\U0001F600b"), "a??b");  // a pair is one character
}

// The built-in windows-1252 gives every byte what the system's converter
// gives it, and leaves undefined the five bytes it leaves undefined.
TEST(Charset, Windows1252AgreesWithTheSystemConverter) {
  const SingleByteCharset& cs = *SingleByteCharset::Find("windows-1252");
  iconv_t cd = iconv_open("UTF-16LE", "CP1252");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  int undefined = 0;
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b), out[4];
    char *inp = &in, *outp = out;
    std::size_t inleft = 1, outleft = sizeof out;
    // Resets the converter's shift state so that each byte is converted on its own.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    bool defined = iconv(cd, &inp, &inleft, &outp, &outleft) != static_cast<std::size_t>(-1);
    // The converter writes UTF-16LE, so the low byte comes first; a byte iconv rejects is expected
    // to map to the code point of its own value.
    char16_t expected = defined ? static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                                        (static_cast<unsigned char>(out[1]) << 8))
                                : static_cast<char16_t>(b);
    EXPECT_EQ(cs.ToUnicode(static_cast<unsigned char>(b)), expected) << b;
    // Defines must report the undefined bytes' own code points as outside the charset, even though
    // ToUnicode returns them.
    EXPECT_EQ(cs.Defines(expected), defined) << b;
    undefined += !defined;
  }
  iconv_close(cd);
  EXPECT_EQ(undefined, 5);
}

TEST(Unicode, StrictUtf8) {
  EXPECT_EQ(Utf8ToUtf16("\xC3\xA9\xF0\x9F\x98\x80"), u"\u00E9\U0001F600");
  // A truncated sequence, an overlong encoding, an encoded surrogate and a byte never used in
  // UTF-8 are each refused.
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
