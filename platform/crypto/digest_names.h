// Maps DigestAlgorithm to OpenSSL's message digest objects.
#pragma once

#include <openssl/evp.h>

#include "platform/crypto/digest.h"

namespace quelvo::crypto_detail {

const EVP_MD* DigestOf(DigestAlgorithm algorithm);

}  // namespace quelvo::crypto_detail
