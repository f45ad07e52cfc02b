// A private key: a cheap copyable handle that shares the key material.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/crypto/digest.h"

namespace quelvo {

class PrivateKey {
 public:
  struct Impl;  // holds the OpenSSL key; defined in the .cpp files
  explicit PrivateKey(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

  // Reads an unencrypted PEM private key (PKCS #8 or traditional); raises on failure.
  static PrivateKey FromPem(std::string_view pem);

  bool IsRsa() const;
  int Bits() const;
  // RSASSA-PKCS1-v1_5 over `data` (hashed here with `algorithm`); the
  // signature bytes. Raises quelvo::Exception when the key cannot sign.
  std::string SignRsaPkcs1(DigestAlgorithm algorithm, std::string_view data) const;
  // Unsigned big-endian bytes without leading zero bytes.
  std::string RsaModulus() const;
  std::string RsaPublicExponent() const;
  // True when the key pairs with the DER SubjectPublicKeyInfo `spki`.
  bool MatchesPublicKey(std::string_view spki) const;
  // The key's own consistency check passes (as a store checks key material).
  bool IsValid() const;

  const Impl& impl() const { return *impl_; }

 private:
  std::shared_ptr<const Impl> impl_;
};

}  // namespace quelvo
