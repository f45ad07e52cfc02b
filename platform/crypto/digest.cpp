/*
 * Computes digests with OpenSSL, either in one call or through IncrementalDigest, whose context is
 * set up in the constructor, fed by Update and read out once by Final. DigestOf maps the enum to
 * an EVP_MD, and each failed OpenSSL call raises an Exception carrying the queued errors.
 */
#include "platform/crypto/digest.h"

#include "platform/crypto/digest_names.h"
#include "platform/crypto/openssl_support.h"

namespace quelvo {
namespace crypto_detail {

const EVP_MD* DigestOf(DigestAlgorithm algorithm) {
  switch (algorithm) {
    case DigestAlgorithm::MD5: return EVP_md5();
    case DigestAlgorithm::SHA1: return EVP_sha1();
    case DigestAlgorithm::SHA224: return EVP_sha224();
    case DigestAlgorithm::SHA256: return EVP_sha256();
    case DigestAlgorithm::SHA384: return EVP_sha384();
    case DigestAlgorithm::SHA512: return EVP_sha512();
  }
  // Reached only for a value outside the enumerators, such as a cast integer, which falls back to
  // SHA-1.
  return EVP_sha1();
}

}  // namespace crypto_detail

std::string ComputeDigest(DigestAlgorithm algorithm, std::string_view data) {
  using namespace crypto_detail;
  // EVP_MAX_MD_SIZE holds any digest; size reports the actual length, for example 32 for SHA-256.
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), out, &size, DigestOf(algorithm), nullptr) != 1)
    RaiseOpenSslError("Digest failed");
  return std::string(reinterpret_cast<const char*>(out), size);
}

}  // namespace quelvo

namespace quelvo {

struct IncrementalDigest::Impl {
  crypto_detail::EvpMdCtxPtr ctx;
};

IncrementalDigest::IncrementalDigest(DigestAlgorithm algorithm) : impl_(std::make_unique<Impl>()) {
  using namespace crypto_detail;
  impl_->ctx.reset(EVP_MD_CTX_new());
  if (!impl_->ctx || EVP_DigestInit_ex(impl_->ctx.get(), DigestOf(algorithm), nullptr) != 1)
    RaiseOpenSslError("Digest failed");
}

IncrementalDigest::~IncrementalDigest() = default;

void IncrementalDigest::Update(std::string_view data) {
  if (EVP_DigestUpdate(impl_->ctx.get(), data.data(), data.size()) != 1) crypto_detail::RaiseOpenSslError("Digest failed");
}

std::string IncrementalDigest::Final() {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(impl_->ctx.get(), out, &size) != 1) crypto_detail::RaiseOpenSslError("Digest failed");
  return std::string(reinterpret_cast<const char*>(out), size);
}

}  // namespace quelvo
