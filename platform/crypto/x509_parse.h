// Conversions between OpenSSL's X509 and TElX509Certificate, for the crypto files only.
#pragma once

#include <string_view>

#include "platform/crypto/openssl_support.h"
#include "platform/crypto/x509_certificate.h"

namespace quelvo {

struct TElX509Certificate::Parsed {
  crypto_detail::X509Ptr x509;
};

}  // namespace quelvo

namespace quelvo::crypto_detail {

// Exactly one DER certificate, nothing after it; null otherwise.
X509Ptr ParseX509Der(std::string_view der);
// The certificate with `asRead` as its encoding when those are the bytes it
// was parsed from; OpenSSL's own encoding of `x509` only when they are not
// (it normalises forms a signature was made over, so it is the last resort).
TElX509Certificate CertificateFromX509(const X509* x509, std::string_view asRead = {});
// The certificate's own OpenSSL object with a reference of the caller's;
// null for an empty certificate.
X509Ptr SharedX509(const TElX509Certificate& certificate);

}  // namespace quelvo::crypto_detail
