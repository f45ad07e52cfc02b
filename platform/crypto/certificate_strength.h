// What a certificate's strength rests on: the size of its RSA key and the
// hash its issuer signed it with.
#pragma once

#include <string>

#include "platform/crypto/x509_certificate.h"

namespace quelvo {

// The size in bits of the certificate's RSA modulus; 0 when its key is not
// RSA (or the certificate is empty).
int RsaKeyBits(const TElX509Certificate& certificate);

// The hash of the certificate's own signature, by its usual name ("MD5",
// "SHA-1", "SHA-256", ...); empty when the signature algorithm names none.
std::string SignatureHashName(const TElX509Certificate& certificate);

}  // namespace quelvo
