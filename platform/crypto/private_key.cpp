#include "platform/crypto/private_key.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "platform/crypto/digest_names.h"
#include "platform/crypto/private_key_impl.h"
#include "platform/exception.h"

namespace quelvo {
namespace crypto_detail {

PrivateKey WrapPrivateKey(EvpPkeyPtr key) {
  auto impl = std::make_shared<PrivateKey::Impl>();
  impl->key = std::move(key);
  return PrivateKey(std::move(impl));
}

namespace {

std::string RsaParameter(const EVP_PKEY* key, const char* name) {
  BIGNUM* bn = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &bn) != 1) RaiseOpenSslError("Not an RSA key");
  std::string bytes(static_cast<std::size_t>(BN_num_bytes(bn)), '\0');
  BN_bn2bin(bn, reinterpret_cast<unsigned char*>(bytes.data()));
  BN_free(bn);
  return bytes;
}

}  // namespace
}  // namespace crypto_detail

using namespace crypto_detail;

PrivateKey PrivateKey::FromPem(std::string_view pem) {
  BioPtr bio = MemoryBio(pem);
  // An empty passphrase callback result keeps encrypted keys from prompting.
  EvpPkeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr,
                                         [](char*, int, int, void*) { return 0; }, nullptr));
  if (!key) RaiseOpenSslError("Invalid private key data");
  return WrapPrivateKey(std::move(key));
}

bool PrivateKey::IsRsa() const { return EVP_PKEY_is_a(impl_->key.get(), "RSA") == 1; }

int PrivateKey::Bits() const { return EVP_PKEY_get_bits(impl_->key.get()); }

namespace {

// A fresh signing context for `algorithm`: a copy of the key's prototype,
// which is set up on first use.
EvpMdCtxPtr RsaPkcs1SigningContext(const PrivateKey::Impl& impl, DigestAlgorithm algorithm) {
  std::lock_guard<std::mutex> lock(impl.signingMutex);
  EvpMdCtxPtr& prototype = impl.signingPrototypes.at(static_cast<std::size_t>(algorithm));
  if (!prototype) {
    EvpMdCtxPtr ctx(EVP_MD_CTX_new());
    EVP_PKEY_CTX* pctx = nullptr;
    if (!ctx || EVP_DigestSignInit(ctx.get(), &pctx, DigestOf(algorithm), nullptr, impl.key.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1)
      RaiseOpenSslError("RSA signing failed");
    prototype = std::move(ctx);
  }
  EvpMdCtxPtr copy(EVP_MD_CTX_new());
  if (!copy || EVP_MD_CTX_copy_ex(copy.get(), prototype.get()) != 1) RaiseOpenSslError("RSA signing failed");
  // The copy signs once, so finishing need not keep it reusable.
  EVP_MD_CTX_set_flags(copy.get(), EVP_MD_CTX_FLAG_FINALISE);
  return copy;
}

}  // namespace

std::string PrivateKey::SignRsaPkcs1(DigestAlgorithm algorithm, std::string_view data) const {
  if (!IsRsa()) throw Exception("The key is not an RSA key");
  EvpMdCtxPtr ctx = RsaPkcs1SigningContext(*impl_, algorithm);
  const auto* in = reinterpret_cast<const unsigned char*>(data.data());
  if (EVP_DigestSignUpdate(ctx.get(), in, data.size()) != 1) RaiseOpenSslError("RSA signing failed");
  std::size_t size = 0;
  if (EVP_DigestSignFinal(ctx.get(), nullptr, &size) != 1) RaiseOpenSslError("RSA signing failed");
  std::string signature(size, '\0');
  if (EVP_DigestSignFinal(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size) != 1)
    RaiseOpenSslError("RSA signing failed");
  signature.resize(size);
  return signature;
}

std::string PrivateKey::RsaModulus() const {
  return RsaParameter(impl_->key.get(), OSSL_PKEY_PARAM_RSA_N);
}

std::string PrivateKey::RsaPublicExponent() const {
  return RsaParameter(impl_->key.get(), OSSL_PKEY_PARAM_RSA_E);
}

bool PrivateKey::MatchesPublicKey(std::string_view spki) const {
  const auto* p = reinterpret_cast<const unsigned char*>(spki.data());
  EvpPkeyPtr pub(d2i_PUBKEY(nullptr, &p, static_cast<long>(spki.size())));
  bool match = pub && EVP_PKEY_eq(pub.get(), impl_->key.get()) == 1;
  TakeErrors();
  return match;
}

bool PrivateKey::IsValid() const {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, impl_->key.get(), nullptr);
  bool valid = ctx && EVP_PKEY_private_check(ctx) == 1 && EVP_PKEY_pairwise_check(ctx) == 1;
  EVP_PKEY_CTX_free(ctx);
  TakeErrors();
  return valid;
}

}  // namespace quelvo
