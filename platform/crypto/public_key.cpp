#include "platform/crypto/public_key.h"

#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

#include "platform/crypto/digest_names.h"
#include "platform/crypto/openssl_support.h"
#include "platform/exception.h"

namespace quelvo {
namespace {

using namespace crypto_detail;

EvpPkeyPtr ParsePublicKey(std::string_view publicKeyInfo) {
  EnsureProviders();
  const auto* p = reinterpret_cast<const unsigned char*>(publicKeyInfo.data());
  EvpPkeyPtr key(d2i_PUBKEY(nullptr, &p, static_cast<long>(publicKeyInfo.size())));
  if (!key) TakeErrors();
  return key;
}

}  // namespace

bool IsRsaPublicKey(std::string_view publicKeyInfo) {
  EvpPkeyPtr key = ParsePublicKey(publicKeyInfo);
  return key && EVP_PKEY_is_a(key.get(), "RSA") == 1;
}

bool VerifyRsaPkcs1(std::string_view publicKeyInfo, DigestAlgorithm algorithm, std::string_view data,
                    std::string_view signature) {
  EvpPkeyPtr key = ParsePublicKey(publicKeyInfo);
  if (!key || EVP_PKEY_is_a(key.get(), "RSA") != 1) return false;
  EvpMdCtxPtr ctx(EVP_MD_CTX_new());
  EVP_PKEY_CTX* pctx = nullptr;
  bool valid = ctx && EVP_DigestVerifyInit(ctx.get(), &pctx, DigestOf(algorithm), nullptr, key.get()) == 1 &&
               EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) == 1 &&
               EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                                signature.size(), reinterpret_cast<const unsigned char*>(data.data()),
                                data.size()) == 1;
  TakeErrors();
  return valid;
}

std::string EncryptRsaPkcs1(std::string_view publicKeyInfo, std::string_view data) {
  EvpPkeyPtr key = ParsePublicKey(publicKeyInfo);
  if (!key || EVP_PKEY_is_a(key.get(), "RSA") != 1) throw Exception("The key is not an RSA key");
  std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX_free>> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
  if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
    RaiseOpenSslError("RSA encryption failed");
  const auto* in = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t size = 0;
  if (EVP_PKEY_encrypt(ctx.get(), nullptr, &size, in, data.size()) != 1)
    RaiseOpenSslError("RSA encryption failed");
  std::string out(size, '\0');
  if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &size, in, data.size()) != 1)
    RaiseOpenSslError("RSA encryption failed");
  out.resize(size);
  return out;
}

}  // namespace quelvo
