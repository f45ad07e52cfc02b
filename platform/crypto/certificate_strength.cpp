/*
 * Reports the RSA key size and the signature hash name of a parsed certificate, both read through
 * OpenSSL; an unparsed certificate gives 0 or an empty name.
 */
#include "platform/crypto/certificate_strength.h"

#include <openssl/objects.h>
#include <openssl/x509.h>

#include "platform/crypto/openssl_support.h"
#include "platform/crypto/x509_parse.h"

namespace quelvo {

int RsaKeyBits(const TElX509Certificate& certificate) {
  if (!certificate.parsed()) return 0;
  const EVP_PKEY* key = X509_get0_pubkey(certificate.parsed()->x509.get());
  if (!key || EVP_PKEY_is_a(key, "RSA") != 1) return 0;
  return EVP_PKEY_get_bits(key);
}

std::string SignatureHashName(const TElX509Certificate& certificate) {
  if (!certificate.parsed()) return {};
  int hash = NID_undef;
  // The error queue is cleared so this failure does not show up in the text of a later OpenSSL
  // error.
  if (X509_get_signature_info(certificate.parsed()->x509.get(), &hash, nullptr, nullptr, nullptr) != 1) {
    crypto_detail::TakeErrors();
    return {};
  }
  switch (hash) {
    case NID_undef: return {};
    case NID_md2: return "MD2";
    case NID_md4: return "MD4";
    case NID_md5: return "MD5";
    case NID_sha1: return "SHA-1";
    case NID_sha224: return "SHA-224";
    case NID_sha256: return "SHA-256";
    case NID_sha384: return "SHA-384";
    case NID_sha512: return "SHA-512";
    // Other hashes take OpenSSL's short name for the identifier.
    default: return OBJ_nid2sn(hash);
  }
}

}  // namespace quelvo
