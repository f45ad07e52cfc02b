/*
 * Converts certificate serial numbers between bytes, hexadecimal, binary digit strings and decimal
 * text. Decimal arithmetic works on fixed-width strings of 58 digits. A table of powers of two is
 * built by repeated doubling, and BinaryToDecimal adds the entry for each set bit; HexToDecimal
 * chains HexToBinary and BinaryToDecimal.
 */
#include "x509cert/serial_conversion.h"

#include <vector>

#include "platform/ascii.h"
#include "platform/unicode.h"

namespace quelvo {
namespace {

constexpr std::size_t kDecimalWidth = 58;  // 2^191 - 1 < 10^58
constexpr std::size_t kPowerCount = 192;   // entry 0 is zero, entry k is 2^(k-1)

int DigitValue(char16_t c) { return c >= u'0' && c <= u'9' ? c - u'0' : 0; }

// Each call rebuilds the table: entry k+1 is entry k added to itself, all at width 58.
std::vector<std::u16string> PowersOfTwo() {
  std::vector<std::u16string> powers;
  powers.reserve(kPowerCount);
  powers.emplace_back(kDecimalWidth, u'0');
  std::u16string power(kDecimalWidth, u'0');
  power.back() = u'1';
  for (std::size_t k = 1; k < kPowerCount; ++k) {
    powers.push_back(power);
    power = AddDecimalStrings(power, power);
  }
  return powers;
}

}  // namespace

std::u16string BytesToHex(std::string_view bytes) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  std::u16string text;
  // Every byte, the last included, is followed by a space: bytes 0x0A 0xFF give "0A FF ".
  for (unsigned char b : bytes) text += {digits[b >> 4], digits[b & 15], u' '};
  return text;
}

std::u16string HexToBinary(std::u16string_view hex) {
  std::u16string binary;
  binary.reserve(hex.size() * 4);
  for (char16_t c : hex) {
    int value = HexDigitValue(c);
    if (value < 0)
      throw EConvertError("'$" + Utf16ToUtf8(std::u16string(1, c)) +
                          "' is not a valid integer value");
    for (int bit = 3; bit >= 0; --bit) binary += (value >> bit & 1) ? u'1' : u'0';
  }
  return binary;
}

std::u16string AddDecimalStrings(std::u16string_view a, std::u16string_view b) {
  std::u16string sum(a.size(), u'0');
  int carry = 0;
  // Digits are paired by the same index from the left. That lines up units with units when both
  // strings have the width of `a`, as every call in this file ensures.
  for (std::size_t p = a.size(); p-- > 0;) {
    int s = DigitValue(a[p]) + (p < b.size() ? DigitValue(b[p]) : 0) + carry;
    sum[p] = static_cast<char16_t>(u'0' + s % 10);
    carry = s / 10;
  }
  return sum;
}

std::u16string BinaryToDecimal(std::u16string_view binary) {
  const std::vector<std::u16string> powers = PowersOfTwo();
  std::u16string sum = powers[0];
  const std::size_t length = binary.size();
  // The last character weighs 2^0 and maps to entry 1. For "101", i = 3 adds entry 1 (value 1) and
  // i = 1 adds entry 3 (value 4), giving 5.
  for (std::size_t i = length; i >= 1; --i) {
    if (binary[i - 1] != u'1') continue;
    const std::size_t entry = length - i + 1;
    if (entry >= powers.size())
      throw EListError("List index out of bounds (" + std::to_string(entry) + ")");
    sum = AddDecimalStrings(sum, powers[entry]);
  }
  std::size_t first = sum.find_first_not_of(u'0');
  // Zero keeps one digit: callers expect a decimal number, not an empty text.
  return first == std::u16string::npos ? u"0" : sum.substr(first);
}

std::u16string HexToDecimal(std::u16string_view hex) { return BinaryToDecimal(HexToBinary(hex)); }

}  // namespace quelvo
