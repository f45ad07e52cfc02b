// The encryption engine's setting types, with the values they are stored as,
// and the XML Encryption namespace and algorithm identifiers it writes.
#pragma once

#include <cstdint>

namespace quelvo {

enum TElXMLEncryptedDataType : std::uint8_t { xedtElement = 0, xedtContent = 1, xedtExternal = 2 };

enum TElXMLEncryptionMethod : std::uint8_t {
  xem3DES = 0, xemAES = 1, xemCamellia = 2, xemDES = 3, xemRC4 = 4, xemSEED = 5, xemAES_GCM = 6,
};

enum TElXMLKeyEncryptionType : std::uint8_t { xetKeyTransport = 0, xetKeyWrap = 1 };

enum TElXMLKeyTransportMethod : std::uint8_t { xktRSA15 = 0, xktRSAOAEP = 1 };

enum TElXMLKeyWrapMethod : std::uint8_t {
  xwm3DES = 0, xwmAES128 = 1, xwmAES192 = 2, xwmAES256 = 3,
  xwmCamellia128 = 4, xwmCamellia192 = 5, xwmCamellia256 = 6, xwmSEED = 7,
};

inline constexpr char16_t kXmlEncNamespace[] = u"http://www.w3.org/2001/04/xmlenc#";
inline constexpr char16_t kXmlEncElementType[] = u"http://www.w3.org/2001/04/xmlenc#Element";
inline constexpr char16_t kXmlEncTripleDesCbc[] = u"http://www.w3.org/2001/04/xmlenc#tripledes-cbc";
inline constexpr char16_t kXmlEncRsa15[] = u"http://www.w3.org/2001/04/xmlenc#rsa-1_5";

}  // namespace quelvo
