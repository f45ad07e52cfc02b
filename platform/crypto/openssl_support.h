// Small RAII and error helpers shared by the OpenSSL-backed crypto files.
#pragma once

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <string_view>

namespace quelvo::crypto_detail {

template <auto Free>
struct Deleter {
  template <typename T>
  void operator()(T* p) const { Free(p); }
};

using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509_free>>;
using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using EvpMdCtxPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX_free>>;
using Pkcs12Ptr = std::unique_ptr<PKCS12, Deleter<PKCS12_free>>;
using Pkcs7Ptr = std::unique_ptr<PKCS7, Deleter<PKCS7_free>>;
using Pkcs8Ptr = std::unique_ptr<PKCS8_PRIV_KEY_INFO, Deleter<PKCS8_PRIV_KEY_INFO_free>>;

// Makes the legacy provider's ciphers (RC2, DES and the like, met in old
// PKCS #12 files) available from now on; false when it is not installed.
// Everything else comes from the default provider, which OpenSSL loads by
// itself, so a process that never meets such a file never loads the legacy
// one (a dynamic library of its own, with its relocations).
bool EnableLegacyProvider();

// A read-only memory BIO over `bytes` (which must outlive it).
BioPtr MemoryBio(std::string_view bytes);
// Everything written into a memory BIO.
std::string BioContents(BIO* bio);

// Takes OpenSSL's queued errors as one line of text and clears the queue.
std::string TakeErrors();
// Raises quelvo::Exception with `what` and OpenSSL's queued errors.
[[noreturn]] void RaiseOpenSslError(const std::string& what);

}  // namespace quelvo::crypto_detail
