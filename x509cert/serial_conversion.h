// Serial numbers as text: hexadecimal bytes and their decimal form, computed
// on digit strings so that any serial up to 191 bits converts.
#pragma once

#include <string>
#include <string_view>

#include "platform/exception.h"

namespace quelvo {

// Raised for a set bit beyond the table of powers of two (weight 2^191 and up).
QUELVO_EXCEPTION(EListError, Exception);

// Each byte as two upper-case hexadecimal digits followed by a space.
std::u16string BytesToHex(std::string_view bytes);

// Four binary digits per hexadecimal digit; raises EConvertError for a
// character that is not a hexadecimal digit.
std::u16string HexToBinary(std::u16string_view hex);
// Decimal digits of a binary digit string (characters other than "1" count
// as 0). A value of zero gives "0". Raises EListError for a set bit of
// weight 2^191 or more.
std::u16string BinaryToDecimal(std::u16string_view binary);
// The digit-wise sum of two decimal strings with the width of `a`; a carry out
// of the leftmost digit is dropped.
std::u16string AddDecimalStrings(std::u16string_view a, std::u16string_view b);
std::u16string HexToDecimal(std::u16string_view hex);

}  // namespace quelvo
