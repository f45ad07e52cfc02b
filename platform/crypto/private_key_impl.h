// The OpenSSL side of PrivateKey, for the crypto files only.
#pragma once

#include "platform/crypto/openssl_support.h"
#include "platform/crypto/private_key.h"

namespace quelvo {

struct PrivateKey::Impl {
  crypto_detail::EvpPkeyPtr key;
};

namespace crypto_detail {
// Takes ownership of `key` (which must not be null).
PrivateKey WrapPrivateKey(EvpPkeyPtr key);
}  // namespace crypto_detail

}  // namespace quelvo
