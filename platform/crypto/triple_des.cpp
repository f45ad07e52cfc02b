/*
 * Encrypts a whole buffer in one pass with three-key Triple-DES in CBC mode. It checks the key,
 * initialisation vector and input sizes first, then runs one update call and one final call into a
 * buffer sized for the largest padding.
 */
#include "platform/crypto/triple_des.h"

#include <climits>
#include <memory>

#include "platform/crypto/openssl_support.h"
#include "platform/exception.h"

namespace quelvo {

using namespace crypto_detail;

std::string EncryptTripleDesCbc(std::string_view key, std::string_view iv, std::string_view plaintext) {
  // Sizes are checked here so that a wrong key or vector raises a clear Exception rather than
  // letting OpenSSL read past the given bytes.
  if (key.size() != kTripleDesKeySize) throw Exception("Triple-DES needs a 24-byte key");
  if (iv.size() != kTripleDesBlockSize) throw Exception("Triple-DES needs an 8-byte initialisation vector");
  // The whole input goes into one update call, whose length is an int.
  if (plaintext.size() > static_cast<std::size_t>(INT_MAX) - kTripleDesBlockSize)
    throw Exception("Triple-DES input too long");
  std::unique_ptr<EVP_CIPHER_CTX, Deleter<EVP_CIPHER_CTX_free>> ctx(EVP_CIPHER_CTX_new());
  const auto* key_bytes = reinterpret_cast<const unsigned char*>(key.data());
  const auto* iv_bytes = reinterpret_cast<const unsigned char*>(iv.data());
  // OpenSSL's block padding is PKCS #5 padding for an 8-byte block.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_des_ede3_cbc(), nullptr, key_bytes, iv_bytes) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 1) != 1)
    RaiseOpenSslError("Triple-DES encryption failed");
  // The buffer leaves room for the input plus one block, the most padding can add. For example, 16
  // bytes of plaintext give 24 bytes of output (a full padding block), and 13 bytes give 16.
  std::string out(plaintext.size() + kTripleDesBlockSize, '\0');
  auto* out_bytes = reinterpret_cast<unsigned char*>(out.data());
  int written = 0, final_written = 0;
  if (EVP_EncryptUpdate(ctx.get(), out_bytes, &written,
                        reinterpret_cast<const unsigned char*>(plaintext.data()),
                        static_cast<int>(plaintext.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), out_bytes + written, &final_written) != 1)
    RaiseOpenSslError("Triple-DES encryption failed");
  // `written` plus `final_written` is the true ciphertext length, always a multiple of 8.
  out.resize(static_cast<std::size_t>(written + final_written));
  return out;
}

}  // namespace quelvo
