/*
 * Checks the character codecs the XML reader and writer use: picking one from a stream's first
 * bytes or from a charset name, decoding bytes to UTF-16 one character at a time, and encoding
 * UTF-16 back to bytes. Before use, a codec is bound to a stream with SetStream. Decoding tests
 * sEOF before each NextChar, and encoding goes through WriteStartup, then the characters, then
 * Flush, as EncodeAll does. Charsets that cannot hold a character write '?' for it.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/stream.h"
#include "xmlsec/codec/xml_codec.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

// Everything `codec` decodes from `bytes`, one NextChar at a time.
std::u16string DecodeAll(TElXMLCodec& codec, const std::string& bytes) {
  TMemoryStream stream(bytes);
  codec.SetStream(&stream);
  std::u16string out;
  while (!codec.sEOF()) out.push_back(codec.NextChar());
  return out;
}

std::string EncodeAll(TElXMLCodec& codec, std::u16string_view text, bool byChar) {
  TMemoryStream stream;
  codec.SetStream(&stream);
  // WriteStartup writes the byte order mark of the UTF-8 and UTF-16 codecs, which is why the
  // expected bytes below begin with one, unless SetWriteBOM(false) came first.
  codec.WriteStartup();
  if (byChar)
    for (char16_t c : text) codec.WriteChar(c);
  else
    codec.WriteString(text);
  codec.Flush();
  return stream.Data();
}

TEST(XmlCodec, DetectsTheEncodingFromTheFirstBytes) {
  struct Case {
    std::string bytes;
    std::u16string defaultEncoding;
    std::u16string name;
    int skip;
  } cases[] = {
      {std::string("\xFE\xFF\x00<", 4), u"", u"utf-16BE", 2},
      {"\xFF\xFE<\x00", u"utf-8", u"utf-16", 2},
      {std::string("\xFF\xFE\x00\x00", 4), u"utf-8", u"utf-8", 0},
      {"\xEF\xBB\xBF", u"ISO-8859-1", u"utf-8", 3},
      {std::string("\x00<\x00?", 4), u"", u"utf-16BE", 0},
      {std::string("<\x00?\x00", 4), u"", u"utf-16", 0},
      {"<?xm", u"ISO-8859-1", u"iso-8859-1", 0},
      {"<?xm", u"windows-1252", u"windows-1252", 0},
      {"<?xm", u"UTF8", u"utf-8", 0},
      {"<?xm", u"no-such-charset", u"iso-8859-1", 0},
      {"<?xm", u"", u"windows-1252", 0},  // the ANSI code page of the host
      {"", u"utf-8", u"utf-8", 0},
  };
  for (const Case& c : cases) {
    TMemoryStream stream(c.bytes);
    int skip = -1;
    // Detect reports in skip how many byte order mark bytes precede the content and leaves the
    // stream at position 0. Without a mark or a UTF-16 pattern it falls back on the default name:
    // "FF FE 00 00" counts as no mark and gives utf-8 with skip 0, an unknown default gives
    // iso-8859-1, and an empty default gives windows-1252.
    auto codec = TElXMLCodec::Detect(stream, c.defaultEncoding, &skip);
    EXPECT_EQ(codec->Name(), c.name) << c.bytes;
    EXPECT_EQ(skip, c.skip) << c.bytes;
    EXPECT_EQ(stream.Position(), 0) << c.bytes;
  }
}

TEST(XmlCodec, FindsCodecsByName) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"UTF-8", u"utf-8"},         {u"utf8", u"utf-8"},          {u"UTF-16", u"utf-16"},
      {u"utf-16le", u"utf-16"},     {u"UTF16LE", u"utf-16"},      {u"utf-16BE", u"utf-16BE"},
      {u"utf16be", u"utf-16BE"},    {u"latin1", u"iso-8859-1"},   {u"ISO-8859-15", u"iso-8859-15"},
      {u"windows-1250", u"windows-1250"}, {u"cp1258", u"windows-1258"}, {u"1252", u"windows-1252"},
      {u"x-unknown", u"iso-8859-1"}, {u"", u"iso-8859-1"},         {u"\u00E9", u"iso-8859-1"},
  };
  // Names match without regard to case and with or without a hyphen, "1252" and "cp1258" find the
  // windows tables, and unknown, empty or non-ASCII names give iso-8859-1.
  for (const auto& [name, expected] : cases) EXPECT_EQ(TElXMLCodec::GetCodec(name)->Name(), expected);
}

TEST(XmlCodec, DecodesUtf8Leniently) {
  const std::pair<std::string, std::u16string> cases[] = {
      {"A\xC3\xA9", u"A\u00E9"},
      {"\x80\xBF", u"\u0080\u00BF"},                         // stray continuation bytes stand for themselves
      {"\xE9\xE8\xE7", u"\u9A27"},                          // Latin-1 read as UTF-8: another character
      {"<a>\xE9</a>", u"<a>\u00E9</a>"},                     // but ASCII is never swallowed: the lead stands alone
      {"\xE2\x82" "b", u"\u00E2\u0082" "b"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},                   // above U+FFFF: a surrogate pair
      {"\xF8\x88\x80\x80\x80", u"?"},                        // 5-byte form beyond U+10FFFF
      {"\xFC\x80\x80\x80\x80\x81", u"\u0001"},               // 6-byte form
      {"a\xEF\xBB\xBF" "b\xEF\xBF\xBE" "c", u"abc"},        // U+FEFF and U+FFFE dropped
      {"\xC1\xFF", u"\u007F"},                               // continuation bits taken whatever the top bits
  };
  // A new codec for each case, so a partial sequence from one input never carries into the next.
  for (const auto& [bytes, expected] : cases) {
    TElXMLUTF8Codec codec;
    EXPECT_EQ(DecodeAll(codec, bytes), expected) << bytes;
  }
  // Only a sequence cut short by the end of the input is an error.
  TElXMLUTF8Codec cut;
  TMemoryStream stream(std::string("ab\xE2\x82"));
  cut.SetStream(&stream);
  std::string message;
  try {
    // The third character starts at byte 2 with E2, and the input ends one byte short of its
    // sequence, so the error gives position 2, counted from zero.
    for (int i = 0; i < 3; ++i) cut.NextChar();
  } catch (const EElXMLEncodingError& e) {
    message = e.Message();
  }
  EXPECT_EQ(message, "Invalid character at position: 2");
}

TEST(XmlCodec, DecodesUtf16And8BitCharsets) {
  // The second argument selects byte order: with false the low byte comes first, with true the
  // high byte, and in both a surrogate pair passes through as its two UTF-16 units.
  TElXMLUnicodeCodec little(nullptr, false), big(nullptr, true);
  EXPECT_EQ(DecodeAll(little, std::string("A\x00\x3D\xD8\x00\xDE", 6)), u"A\U0001F600");
  EXPECT_EQ(DecodeAll(big, std::string("\x00" "A\xD8\x3D\xDE\x00", 6)), u"A\U0001F600");
  const std::pair<const char*, std::u16string> charsets[] = {
      {"iso-8859-1", u"\u00A4\u00E9"}, {"iso-8859-15", u"\u20AC\u00E9"}, {"windows-1252", u"\u00A4\u00E9"},
      {"iso-8859-5", u"\u0404\u0449"}, {"windows-1251", u"\u00A4\u0439"}, {"windows-1250", u"\u00A4\u00E9"},
  };
  for (const auto& [name, expected] : charsets) {
    // The same two bytes give different characters in each table. Find's result is dereferenced,
    // so every name listed must be known to SingleByteCharset.
    TElXML8BitCodec codec(nullptr, *SingleByteCharset::Find(name));
    EXPECT_EQ(DecodeAll(codec, "\xA4\xE9"), expected) << name;
  }
  // A string codec reads its own UTF-16 text with no stream, and reading past the end throws like
  // a stream codec.
  TElXMLStringCodec text(u"ab");
  EXPECT_EQ(text.NextChar(), u'a');
  EXPECT_EQ(text.NextChar(), u'b');
  EXPECT_THROW(text.NextChar(), EElXMLEncodingError);
  TElXMLUTF8Codec empty;
  TMemoryStream nothing;
  empty.SetStream(&nothing);
  EXPECT_THROW(empty.NextChar(), EElXMLEncodingError);
}

TEST(XmlCodec, EncodesWithByteOrderMarksAndSubstitutes) {
  // The text ends with U+FEFF and then a lone high surrogate. In UTF-16, U+FEFF is dropped and the
  // lone surrogate is written as it stands, which is why those outputs come to 16 bytes.
  const std::u16string text = u"a\u00E9\u20AC\U0001F600\uFEFF\xD800z";
  struct Case {
    std::u16string name;
    std::string bytes;
  } cases[] = {
      {u"utf-8", "\xEF\xBB\xBF" "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80?z"},
      {u"utf-16", std::string("\xFF\xFE" "a\x00\xE9\x00\xAC\x20\x3D\xD8\x00\xDE\x00\xD8z\x00", 16)},
      {u"utf-16be", std::string("\xFE\xFF\x00" "a\x00\xE9\x20\xAC\xD8\x3D\xDE\x00\xD8\x00\x00z", 16)},
      {u"iso-8859-1", "a\xE9??" "?z"},
      {u"windows-1252", "a\xE9\x80??z"},
  };
  for (const Case& c : cases) {
    // Writing one unit at a time must give the same bytes as writing the whole string, so
    // WriteChar has to join a high surrogate with the low one passed in the next call.
    for (bool byChar : {false, true}) {
      auto codec = TElXMLCodec::GetCodec(c.name);
      EXPECT_EQ(EncodeAll(*codec, text, byChar), c.bytes) << std::string(c.name.begin(), c.name.end()) << byChar;
    }
  }
  TElXMLUTF8Codec quiet;
  quiet.SetWriteBOM(false);
  EXPECT_EQ(EncodeAll(quiet, u"x", false), "x");
  // Writing into a string codec collects the text in Data(), which keeps a character above U+FFFF
  // whole.
  TElXMLStringCodec into;
  into.WriteStartup();
  into.WriteString(u"\U0001F600");
  EXPECT_EQ(into.Data(), u"\U0001F600");
}

}  // namespace
}  // namespace quelvo
