// The namespace and type URIs of SOAP envelopes and of WS-Security 1.0 with
// its X.509 token profile.
#pragma once

#include <string_view>

namespace quelvo {

inline constexpr char16_t kSoap11EnvelopeNamespace[] = u"http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr char16_t kSoap12EnvelopeNamespace[] = u"http://www.w3.org/2003/05/soap-envelope";
inline constexpr char16_t kWsseNamespace[] =
    u"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
inline constexpr char16_t kWsuNamespace[] =
    u"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
inline constexpr char16_t kWsseX509v3ValueType[] =
    u"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-x509-token-profile-1.0#X509v3";
inline constexpr char16_t kWsseBase64EncodingType[] =
    u"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary";

// SOAP 1.2, including the drafts' envelope namespaces that peers still send.
inline bool IsSoap12EnvelopeNamespace(std::u16string_view uri) {
  constexpr std::u16string_view kSoap12[] = {
      kSoap12EnvelopeNamespace,
      u"http://www.w3.org/2001/06/soap-envelope",
      u"http://www.w3.org/2001/09/soap-envelope",
      u"http://www.w3.org/2001/12/soap-envelope",
      u"http://www.w3.org/2002/06/soap-envelope",
      u"http://www.w3.org/2002/12/soap-envelope",
  };
  for (std::u16string_view known : kSoap12)
    if (uri == known) return true;
  return false;
}

}  // namespace quelvo
