// The OpenSSL side of PrivateKey, for the crypto files only.
#pragma once

#include <array>
#include <mutex>

#include "platform/crypto/openssl_support.h"
#include "platform/crypto/private_key.h"

namespace quelvo {

struct PrivateKey::Impl {
  crypto_detail::EvpPkeyPtr key;
  // RSASSA-PKCS1-v1_5 signing contexts set up once per digest and copied
  // for each signature: setting one up looks the algorithms up by name under
  // the library's locks, which costs more than the copy and stalls threads
  // that sign at once.
  mutable std::mutex signingMutex;
  mutable std::array<crypto_detail::EvpMdCtxPtr, 6> signingPrototypes;  // by DigestAlgorithm
};

namespace crypto_detail {
// Takes ownership of `key` (which must not be null).
PrivateKey WrapPrivateKey(EvpPkeyPtr key);
}  // namespace crypto_detail

}  // namespace quelvo
