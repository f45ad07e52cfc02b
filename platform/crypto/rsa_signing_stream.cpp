/*
 * Produces RSASSA-PKCS1-v1_5 signatures as a write stream: the constructor takes a copy of the
 * key's signing context for the digest, Write feeds bytes into it, and Final returns the
 * signature. The key's Impl holds one prototype context per digest, created on first use under its
 * mutex. Streams made on different threads from one key therefore share the setup work but never
 * share a live context. Final is called once, after the last Write.
 */
#include "platform/crypto/rsa_signing_stream.h"

#include <openssl/rsa.h>

#include "platform/crypto/digest_names.h"
#include "platform/crypto/private_key_impl.h"
#include "platform/exception.h"

namespace quelvo {

using namespace crypto_detail;

namespace {

// A fresh signing context for `algorithm`: a copy of the key's prototype,
// which is set up on first use.
EvpMdCtxPtr RsaPkcs1SigningContext(const PrivateKey::Impl& impl, DigestAlgorithm algorithm) {
  // The lock also covers the copy, because the copy reads the prototype that another thread might
  // be creating at that moment.
  std::lock_guard<std::mutex> lock(impl.signingMutex);
  // at() raises std::out_of_range for an algorithm value beyond the six slots.
  EvpMdCtxPtr& prototype = impl.signingPrototypes.at(static_cast<std::size_t>(algorithm));
  // The context is moved into the slot only after it is fully set up, so a failed setup leaves the
  // slot empty and the next call tries again.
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

struct RsaPkcs1SigningStream::Context {
  EvpMdCtxPtr ctx;
};

// Checking the key type first means a non-RSA key raises a plain Exception before any OpenSSL
// context is made for it.
RsaPkcs1SigningStream::RsaPkcs1SigningStream(const PrivateKey& key, DigestAlgorithm algorithm) {
  if (!key.IsRsa()) throw Exception("The key is not an RSA key");
  context_ = std::make_unique<Context>(Context{RsaPkcs1SigningContext(key.impl(), algorithm)});
}

RsaPkcs1SigningStream::~RsaPkcs1SigningStream() = default;

// A failed update raises instead of returning a short count, so the return value is always
// `count`. `written_` adds up every byte passed in.
std::size_t RsaPkcs1SigningStream::Write(const void* buffer, std::size_t count) {
  if (EVP_DigestSignUpdate(context_->ctx.get(), buffer, count) != 1) RaiseOpenSslError("RSA signing failed");
  written_ += static_cast<std::int64_t>(count);
  return count;
}

// The first call only asks the size, which is the modulus length. The second call writes the
// signature. Because the context was flagged to finish in place, a stream gives one signature.
std::string RsaPkcs1SigningStream::Final() {
  EVP_MD_CTX* ctx = context_->ctx.get();
  std::size_t size = 0;
  if (EVP_DigestSignFinal(ctx, nullptr, &size) != 1) RaiseOpenSslError("RSA signing failed");
  std::string signature(size, '\0');
  if (EVP_DigestSignFinal(ctx, reinterpret_cast<unsigned char*>(signature.data()), &size) != 1)
    RaiseOpenSslError("RSA signing failed");
  signature.resize(size);
  return signature;
}

}  // namespace quelvo
