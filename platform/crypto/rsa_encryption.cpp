/*
 * Checks and encrypts with an RSA public key given as a DER SubjectPublicKeyInfo, parsing it again
 * on every call after EnsureProviders has run.
 */
#include "platform/crypto/rsa_encryption.h"

#include <openssl/rsa.h>

#include <memory>

#include "platform/crypto/openssl_support.h"
#include "platform/exception.h"

namespace quelvo {
namespace {

using namespace crypto_detail;

EvpPkeyPtr ParsePublicKey(std::string_view spki) {
  EnsureProviders();
  const auto* p = reinterpret_cast<const unsigned char*>(spki.data());
  EvpPkeyPtr key(d2i_PUBKEY(nullptr, &p, static_cast<long>(spki.size())));
  // The error queue is cleared whether or not the parse succeeded, so a null key leaves no error
  // behind for a later raise to report.
  TakeErrors();
  return key;
}

}  // namespace

bool IsRsaPublicKey(std::string_view spki) {
  EvpPkeyPtr key = ParsePublicKey(spki);
  return key && EVP_PKEY_is_a(key.get(), "RSA") == 1;
}

// A key that does not parse and a key that is not RSA both raise the same Exception. Data longer
// than the modulus length minus 11 bytes (245 for a 2048-bit key) fails in EVP_PKEY_encrypt and
// raises "RSA encryption failed".
std::string EncryptRsaPkcs1(std::string_view spki, std::string_view data) {
  EvpPkeyPtr key = ParsePublicKey(spki);
  if (!key || EVP_PKEY_is_a(key.get(), "RSA") != 1) throw Exception("The key is not an RSA key");
  std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX_free>> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
  if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
    RaiseOpenSslError("RSA encryption failed");
  const auto* in = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t size = 0;
  // This first call passes no output buffer and only asks the size. The second call writes the
  // ciphertext, and resize keeps the length actually written.
  if (EVP_PKEY_encrypt(ctx.get(), nullptr, &size, in, data.size()) != 1)
    RaiseOpenSslError("RSA encryption failed");
  std::string out(size, '\0');
  if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &size, in, data.size()) != 1)
    RaiseOpenSslError("RSA encryption failed");
  out.resize(size);
  return out;
}

}  // namespace quelvo
