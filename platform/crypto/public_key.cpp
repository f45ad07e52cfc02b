/*
 * Performs RSA public-key work on a key that comes either from a DER SubjectPublicKeyInfo or from
 * a certificate's decoded key. Each public entry point only obtains the EVP_PKEY and then calls
 * the shared IsRsa, Verify or Encrypt helper, each of which accepts a null key. Verify turns every
 * failure into false and clears the error queue, while Encrypt raises.
 */
#include "platform/crypto/public_key.h"

#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

#include "platform/crypto/digest_names.h"
#include "platform/crypto/openssl_support.h"
#include "platform/crypto/x509_parse.h"
#include "platform/exception.h"

namespace quelvo {
namespace {

using namespace crypto_detail;

// On a parse failure the error queue is cleared, so the null key returned leaves no stale error
// behind.
EvpPkeyPtr ParsePublicKey(std::string_view publicKeyInfo) {
  const auto* p = reinterpret_cast<const unsigned char*>(publicKeyInfo.data());
  EvpPkeyPtr key(d2i_PUBKEY(nullptr, &p, static_cast<long>(publicKeyInfo.size())));
  if (!key) TakeErrors();
  return key;
}

// Accepts null so that a failed parse or a certificate without a key can be passed in directly.
bool IsRsa(const EVP_PKEY* key) { return key && EVP_PKEY_is_a(key, "RSA") == 1; }

// `pctx` belongs to `ctx` and is not freed here. The && chain stops at the first step that fails.
// TakeErrors then clears whatever the failed step left, so a bad signature is just false.
bool Verify(const EVP_PKEY* key, DigestAlgorithm algorithm, std::string_view data, std::string_view signature) {
  if (!IsRsa(key)) return false;
  EvpMdCtxPtr ctx(EVP_MD_CTX_new());
  EVP_PKEY_CTX* pctx = nullptr;
  bool valid = ctx &&
               EVP_DigestVerifyInit(ctx.get(), &pctx, DigestOf(algorithm), nullptr, const_cast<EVP_PKEY*>(key)) == 1 &&
               EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) == 1 &&
               EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                                signature.size(), reinterpret_cast<const unsigned char*>(data.data()),
                                data.size()) == 1;
  TakeErrors();
  return valid;
}

// PKCS #1 v1.5 leaves room for at most the modulus length minus 11 bytes: 245 for a 2048-bit key.
// Longer data fails in EVP_PKEY_encrypt and raises.
std::string Encrypt(const EVP_PKEY* key, std::string_view data) {
  if (!IsRsa(key)) throw Exception("The key is not an RSA key");
  std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX_free>> ctx(
      EVP_PKEY_CTX_new_from_pkey(nullptr, const_cast<EVP_PKEY*>(key), nullptr));
  if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
    RaiseOpenSslError("RSA encryption failed");
  const auto* in = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t size = 0;
  // The first call passes no output buffer and only learns the size, which is the modulus length,
  // for example 256 bytes. The second call encrypts, and resize keeps what it actually wrote.
  if (EVP_PKEY_encrypt(ctx.get(), nullptr, &size, in, data.size()) != 1)
    RaiseOpenSslError("RSA encryption failed");
  std::string out(size, '\0');
  if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &size, in, data.size()) != 1)
    RaiseOpenSslError("RSA encryption failed");
  out.resize(size);
  return out;
}

// The public key decoded with the certificate, or null.
const EVP_PKEY* KeyOf(const TElX509Certificate& certificate) {
  // A certificate with no parsed form gives null, which makes IsRsa and Verify return false and
  // Encrypt raise.
  if (!certificate.parsed()) return nullptr;
  // get0 borrows the key, which the X509 owns, so it is not freed here.
  return X509_get0_pubkey(certificate.parsed()->x509.get());
}

}  // namespace

// The temporary key returned by ParsePublicKey lives until the end of the full expression, so the
// raw pointer stays valid during the call.
bool IsRsaPublicKey(std::string_view publicKeyInfo) { return IsRsa(ParsePublicKey(publicKeyInfo).get()); }

bool VerifyRsaPkcs1(std::string_view publicKeyInfo, DigestAlgorithm algorithm, std::string_view data,
                    std::string_view signature) {
  return Verify(ParsePublicKey(publicKeyInfo).get(), algorithm, data, signature);
}

std::string EncryptRsaPkcs1(std::string_view publicKeyInfo, std::string_view data) {
  return Encrypt(ParsePublicKey(publicKeyInfo).get(), data);
}

bool IsRsaPublicKey(const TElX509Certificate& certificate) { return IsRsa(KeyOf(certificate)); }

bool VerifyRsaPkcs1(const TElX509Certificate& certificate, DigestAlgorithm algorithm, std::string_view data,
                    std::string_view signature) {
  return Verify(KeyOf(certificate), algorithm, data, signature);
}

std::string EncryptRsaPkcs1(const TElX509Certificate& certificate, std::string_view data) {
  return Encrypt(KeyOf(certificate), data);
}

}  // namespace quelvo
