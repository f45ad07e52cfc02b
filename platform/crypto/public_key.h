// Checking RSASSA-PKCS1-v1_5 signatures with a certificate's public key.
#pragma once

#include <string_view>

#include "platform/crypto/digest.h"

namespace quelvo {

// True when the DER SubjectPublicKeyInfo holds an RSA key.
bool IsRsaPublicKey(std::string_view publicKeyInfo);

// True when `signature` is the RSASSA-PKCS1-v1_5 signature of `data` (hashed
// here with `algorithm`) under the RSA key of `publicKeyInfo`. A key that is
// not RSA or does not parse, and a signature of the wrong length, give false.
bool VerifyRsaPkcs1(std::string_view publicKeyInfo, DigestAlgorithm algorithm, std::string_view data,
                    std::string_view signature);

}  // namespace quelvo
