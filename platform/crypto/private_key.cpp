/*
 * Wraps an OpenSSL EVP_PKEY in PrivateKey: a key comes in from PEM text here, or from other crypto
 * files through WrapPrivateKey, and every method works on the key held in the Impl. RSA signing
 * goes through RsaPkcs1SigningStream, which keeps its per-digest contexts in that same Impl. The
 * yes-or-no checks clear the OpenSSL error queue with TakeErrors, so a later raise does not report
 * an error left behind by them.
 */
#include "platform/crypto/private_key.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/pem.h>

#include "platform/crypto/private_key_impl.h"
#include "platform/crypto/rsa_signing_stream.h"
#include "platform/exception.h"

namespace quelvo {
namespace crypto_detail {

// The Impl starts with empty signing slots; RsaPkcs1SigningStream fills each one the first time
// that digest is used.
PrivateKey WrapPrivateKey(EvpPkeyPtr key) {
  auto impl = std::make_shared<PrivateKey::Impl>();
  impl->key = std::move(key);
  return PrivateKey(std::move(impl));
}

namespace {

// BN_bn2bin writes the value big-endian with no leading zero bytes, at the length BN_num_bytes
// gives, so an exponent of 65537 comes back as the three bytes 01 00 01.
std::string RsaParameter(const EVP_PKEY* key, const char* name) {
  BIGNUM* bn = nullptr;
  // A key without this parameter, such as an EC key, fails the lookup, so the call raises instead
  // of returning empty bytes.
  if (EVP_PKEY_get_bn_param(key, name, &bn) != 1) RaiseOpenSslError("Not an RSA key");
  std::string bytes(static_cast<std::size_t>(BN_num_bytes(bn)), '\0');
  BN_bn2bin(bn, reinterpret_cast<unsigned char*>(bytes.data()));
  // EVP_PKEY_get_bn_param hands back a newly allocated BIGNUM that the caller must free.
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

// For an RSA key this is the modulus length, for example 2048.
int PrivateKey::Bits() const { return EVP_PKEY_get_bits(impl_->key.get()); }

// Signing goes through the stream so that it uses the key's cached signing context; the stream
// raises if the key is not RSA.
std::string PrivateKey::SignRsaPkcs1(DigestAlgorithm algorithm, std::string_view data) const {
  RsaPkcs1SigningStream stream(*this, algorithm);
  stream.WriteBytes(data);
  return stream.Final();
}

std::string PrivateKey::RsaModulus() const {
  return RsaParameter(impl_->key.get(), OSSL_PKEY_PARAM_RSA_N);
}

std::string PrivateKey::RsaPublicExponent() const {
  return RsaParameter(impl_->key.get(), OSSL_PKEY_PARAM_RSA_E);
}

// `spki` is a DER SubjectPublicKeyInfo. Bytes that do not parse give false rather than a raise.
bool PrivateKey::MatchesPublicKey(std::string_view spki) const {
  const auto* p = reinterpret_cast<const unsigned char*>(spki.data());
  EvpPkeyPtr pub(d2i_PUBKEY(nullptr, &p, static_cast<long>(spki.size())));
  bool match = pub && EVP_PKEY_eq(pub.get(), impl_->key.get()) == 1;
  TakeErrors();
  return match;
}

// The key has to pass both the private-part check and the pairwise check. If the context cannot be
// made, the result is false.
bool PrivateKey::IsValid() const {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, impl_->key.get(), nullptr);
  bool valid = ctx && EVP_PKEY_private_check(ctx) == 1 && EVP_PKEY_pairwise_check(ctx) == 1;
  EVP_PKEY_CTX_free(ctx);
  TakeErrors();
  return valid;
}

}  // namespace quelvo
