// The writers build UTF-8 (a surrogate without its pair in three bytes);
// codecs and the lines output turn it into the bytes the same UTF-16 units
// gave.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "xmlsec/codec/xml_codec.h"
#include "xmlsec/writer/xml_node_writer.h"

namespace quelvo {
namespace {

std::string WindowUtf8(std::u16string_view units) {
  std::string out;
  AppendUtf16AsWindowUtf8(out, units);
  return out;
}

const char16_t kHigh = 0xD83D, kLow = 0xDE00;  // U+1F600 as a pair

// Unit texts, each cut in two at every unit: a pair may be split between
// two writes, as between two spills.
std::vector<std::u16string> UnitTexts() {
  return {
      u"plain ASCII text, long enough for a word at a time",
      u"\u00E9\u4E2D\U0001F600\uD7FF\uF000",
      std::u16string{u'a', kHigh, kLow, u'b'},
      std::u16string{u'a', kHigh, u'b', kLow, u'c'},
      std::u16string{kLow, kHigh},
      std::u16string{kHigh},
      u"x\uFEFFy\uFFFEz\r\n\r\u2028",
  };
}

TEST(XmlUtf8Output, CodecWritesWhatItsUtf16UnitsGive) {
  for (bool keepsFEFF : {false, true}) {
    for (const std::u16string& units : UnitTexts()) {
      for (std::size_t cut = 0; cut <= units.size(); ++cut) {
        const std::u16string_view first = std::u16string_view(units).substr(0, cut);
        const std::u16string_view second = std::u16string_view(units).substr(cut);
        TMemoryStream expected, written;
        TElXMLUTF8Codec reference(&expected), codec(&written);
        reference.SetWritesFEFFAndFFFE(keepsFEFF);
        codec.SetWritesFEFFAndFFFE(keepsFEFF);
        reference.WriteString(first);
        reference.WriteString(second);
        reference.Flush();
        codec.WriteUtf8(WindowUtf8(first));
        codec.WriteUtf8(WindowUtf8(second));
        codec.Flush();
        EXPECT_EQ(written.Data(), expected.Data()) << "cut " << cut << ", FEFF kept " << keepsFEFF;
      }
    }
  }
}

TEST(XmlUtf8Output, ACodecOfOtherBytesTakesTheUnits) {
  TMemoryStream stream;
  std::unique_ptr<TElXMLCodec> codec = TElXMLCodec::GetCodec(u"utf-16le");
  codec->SetStream(&stream);
  codec->WriteUtf8(WindowUtf8(std::u16string{u'a', kHigh}));
  codec->WriteUtf8(WindowUtf8(std::u16string{kLow}));
  codec->Flush();
  EXPECT_EQ(stream.Data(), std::string("a\0\x3D\xD8\x00\xDE", 6));
}

// Lines: every line break CR LF, a surrogate without its pair "?", U+FEFF
// and U+FFFE left out, a pair cut between two spills kept whole.
TEST(XmlUtf8Output, LinesAreWhatAByteCodecWouldWrite) {
  struct Case {
    std::vector<std::u16string> spills;
    std::string lines;
  };
  const Case cases[] = {
      {{u"a\r\nb\rc\nd"}, "a\r\nb\r\nc\r\nd"},
      {{u"a\r", u"\nb"}, "a\r\nb"},
      {{std::u16string{u'a', kHigh}, std::u16string{kLow, u'b'}}, "a\xF0\x9F\x98\x80" "b"},
      {{std::u16string{kHigh, u'\r', kLow}, std::u16string{kHigh}}, "?\r\n??"},
      {{u"\uFEFF\u00E9\uFFFE\U0001F600"}, "\xC3\xA9\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    TElXMLLinesOutput out;
    for (const std::u16string& spill : c.spills) {
      out.Text().append(spill);
      out.Spill();
    }
    out.Finish();
    EXPECT_EQ(out.Lines(), c.lines);
  }
}

}  // namespace
}  // namespace quelvo
