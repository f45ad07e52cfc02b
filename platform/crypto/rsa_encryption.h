// RSAES-PKCS1-v1_5 encryption with a certificate's public key.
#pragma once

#include <string>
#include <string_view>

namespace quelvo {

// True when the DER SubjectPublicKeyInfo `spki` holds an RSA public key.
bool IsRsaPublicKey(std::string_view spki);

// `data` encrypted with the RSA public key of `spki` (PKCS #1 v1.5 with
// random non-zero padding); as long as the modulus. Raises quelvo::Exception
// when the key is no RSA key or `data` is too long for it.
std::string EncryptRsaPkcs1(std::string_view spki, std::string_view data);

}  // namespace quelvo
