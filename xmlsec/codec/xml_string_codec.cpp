/*
 * Decodes and encodes UTF-16 held as char16_t units: DecodeBlock hands the bytes to a default
 * TElXMLUnicodeCodec, Encode appends each unit's bytes in host order, and NextChar reads the held
 * data one unit at a time.
 */
#include "xmlsec/codec/xml_codec.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {

char16_t TElXMLStringCodec::NextChar() {
  // Reading past the last unit throws rather than returning a terminator.
  if (fReadIndex >= fData.size()) throw EElXMLEncodingError("TElXMLStringCodec: unexpected end of file");
  return fData[fReadIndex++];
}

TElXMLCodec::DecodeResult TElXMLStringCodec::DecodeBlock(const unsigned char* bytes, std::size_t count, bool atEnd,
                                                         std::uint32_t basePosition, char16_t* out,
                                                         std::uint32_t* ends, std::size_t capacity) {
  TElXMLUnicodeCodec little_endian;
  return little_endian.DecodeBlock(bytes, count, atEnd, basePosition, out, ends, capacity);
}

void TElXMLStringCodec::Encode(std::u16string_view text, std::string& out) {
  // No byte-order mark is dropped here, unlike the unicode codec's Encode.
  out.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

}  // namespace quelvo
