// Conversions between OpenSSL's X509 and TElX509Certificate, for the crypto files only.
#pragma once

#include <string_view>

#include "platform/crypto/openssl_support.h"
#include "platform/crypto/x509_certificate.h"

namespace quelvo::crypto_detail {

// Exactly one DER certificate, nothing after it; null otherwise.
X509Ptr ParseX509Der(std::string_view der);
TElX509Certificate CertificateFromX509(const X509* x509);

}  // namespace quelvo::crypto_detail
