#include "x509cert/serial_conversion.h"

#include <gtest/gtest.h>

#include "platform/unicode.h"

namespace quelvo {
namespace {

std::string Utf8(const std::u16string& s) { return Utf16ToUtf8(s); }

TEST(SerialConversion, HexToDecimal) {
  const std::string p190 = "1569275433846670190958947355801916604025588861116008628224";
  struct Case { std::u16string hex; std::string decimal; };
  for (const Case& c : {Case{u"01A3", "419"}, Case{u"00FF", "255"}, Case{u"1", "1"},
                        Case{u"01a3", "419"}, Case{u"8000000000000000", "9223372036854775808"},
                        Case{u"4" + std::u16string(47, u'0'), p190},
                        Case{u"004" + std::u16string(47, u'0'), p190},
                        // A 20-octet serial with its top bit set and the 00 put in front.
                        Case{u"009F00112233445566778899AABBCCDDEEFF001122",
                             "907731025107597235683664447326448265688571187490"},
                        // Serials of value zero still give a decimal number.
                        Case{u"00", "0"}, Case{u"", "0"}})
    EXPECT_EQ(Utf8(HexToDecimal(c.hex)), c.decimal) << Utf8(c.hex);
}

TEST(SerialConversion, LargestConvertibleValue) {
  // 191 one bits: 2^191 - 1, the full 58 digits.
  EXPECT_EQ(Utf8(BinaryToDecimal(std::u16string(191, u'1'))),
            "3138550867693340381917894711603833208051177722232017256447");
  // Leading zero bits are harmless at any length.
  EXPECT_EQ(Utf8(BinaryToDecimal(std::u16string(300, u'0') + u"101")), "5");
}

TEST(SerialConversion, SetBitsBeyondTheTableRaise) {
  EXPECT_THROW(HexToDecimal(u"8" + std::u16string(47, u'0')), EListError);
  EXPECT_THROW(BinaryToDecimal(u"1" + std::u16string(191, u'0')), EListError);
  EXPECT_THROW(HexToBinary(u"01G3"), EConvertError);
  EXPECT_THROW(HexToDecimal(u"01 A3"), EConvertError);
}

TEST(SerialConversion, Pieces) {
  EXPECT_EQ(HexToBinary(u"01A3"), u"0000000110100011");
  EXPECT_EQ(HexToBinary(u"f"), u"1111");
  EXPECT_EQ(HexToBinary(u""), u"");
  EXPECT_EQ(AddDecimalStrings(u"0958", u"0067"), u"1025");
  EXPECT_EQ(AddDecimalStrings(u"999", u"001"), u"000");  // the carry out is dropped
  EXPECT_EQ(AddDecimalStrings(u"0x5", u"0a5"), u"010");  // non-digits count as 0
  EXPECT_EQ(BytesToHex(std::string("\x0A\x1B\x00\xFF", 4)), u"0A 1B 00 FF ");
  EXPECT_EQ(BytesToHex(""), u"");
}

}  // namespace
}  // namespace quelvo
