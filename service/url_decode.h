// URL decoding of form fields ("+" as space, "%XX" escapes, UTF-8 result),
// shared by the body parsers and the signing action's document decoding.
#pragma once

#include <string>
#include <string_view>

namespace quelvo {

// "+" becomes a space, "%%" a percent sign, "%" with two hexadecimal digits
// that byte, any other character below 128 its byte and any other character
// its UTF-8 bytes; the bytes are then read as UTF-8. Raises EConvertError
// "Error decoding URL style (%XX) encoded string at position N" for a "%"
// with fewer than two characters after it, EConvertError "Invalid URL
// encoded character (%XY) at position N" for non-hexadecimal digits (N is
// the zero-based index of the character after the "%"), and EEncodingError
// when the bytes are not UTF-8.
std::u16string UrlDecode(std::u16string_view text);

}  // namespace quelvo
