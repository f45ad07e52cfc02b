/*
 * Converts between bytes and UTF-16 units in the order fBigEndian names. DecodeBlock fills out
 * with units and ends with each unit's end position counted from basePosition, and returns bytes
 * consumed and units made; Encode writes two bytes per unit and drops U+FEFF and U+FFFE.
 */
#include <algorithm>
#include <bit>
#include <cstring>

#include "xmlsec/codec/xml_codec.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {

TElXMLCodec::DecodeResult TElXMLUnicodeCodec::DecodeBlock(const unsigned char* bytes, std::size_t count,
                                                          bool atEnd, std::uint32_t basePosition, char16_t* out,
                                                          std::uint32_t* ends, std::size_t capacity) {
  std::size_t i = 0, o = 0;
  // hi is where a unit's high byte sits: with fBigEndian false, bytes 41 00 give 0x0041.
  int hi = fBigEndian ? 0 : 1;
  if (fBigEndian == (std::endian::native == std::endian::big)) {
    // The host's own byte order: the units are copied as they are.
    o = std::min(count / 2, capacity);
    std::memcpy(out, bytes, o * 2);
    for (std::size_t k = 0; k < o; ++k) ends[k] = basePosition + static_cast<std::uint32_t>(2 * (k + 1));
    i = 2 * o;
  }
  while (i + 2 <= count && o < capacity) {
    out[o] = static_cast<char16_t>((bytes[i + hi] << 8) | bytes[i + 1 - hi]);
    i += 2;
    ends[o++] = basePosition + static_cast<std::uint32_t>(i);
  }
  // A lone last byte is an error only at the end of input with room left; otherwise it stays
  // unconsumed for the next block.
  if (atEnd && i + 1 == count && o < capacity)
    throw EElXMLEncodingError("Invalid character at position: " + std::to_string(basePosition + static_cast<std::uint32_t>(i)));
  return {i, o};
}

void TElXMLUnicodeCodec::Encode(std::u16string_view text, std::string& out) {
  for (char16_t c : text) {
    if (c == 0xFEFF || c == 0xFFFE) continue;
    char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
    if (fBigEndian) {
      out.push_back(high);
      out.push_back(low);
    } else {
      out.push_back(low);
      out.push_back(high);
    }
  }
}

}  // namespace quelvo
