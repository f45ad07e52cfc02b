// Operations with a certificate's public key: checking RSASSA-PKCS1-v1_5
// signatures and RSAES-PKCS1-v1_5 encryption.
#pragma once

#include <string>
#include <string_view>

#include "platform/crypto/digest.h"
#include "platform/crypto/x509_certificate.h"

namespace quelvo {

// True when the DER SubjectPublicKeyInfo holds an RSA key.
bool IsRsaPublicKey(std::string_view publicKeyInfo);

// True when `signature` is the RSASSA-PKCS1-v1_5 signature of `data` (hashed
// here with `algorithm`) under the RSA key of `publicKeyInfo`. A key that is
// not RSA or does not parse, and a signature of the wrong length, give false.
bool VerifyRsaPkcs1(std::string_view publicKeyInfo, DigestAlgorithm algorithm, std::string_view data,
                    std::string_view signature);

// `data` encrypted with the RSA key of `publicKeyInfo` (PKCS #1 v1.5 with
// random non-zero padding); as long as the modulus. Raises quelvo::Exception
// when the key is not RSA or `data` is too long for it.
std::string EncryptRsaPkcs1(std::string_view publicKeyInfo, std::string_view data);

// The same with a certificate's public key, as decoded when the certificate
// was read (an empty certificate has no key).
bool IsRsaPublicKey(const TElX509Certificate& certificate);
bool VerifyRsaPkcs1(const TElX509Certificate& certificate, DigestAlgorithm algorithm, std::string_view data,
                    std::string_view signature);
std::string EncryptRsaPkcs1(const TElX509Certificate& certificate, std::string_view data);

}  // namespace quelvo
