/*
 * Keeps a list of anchor certificates taken from PEM files, from directories or added directly,
 * and checks a certificate against them with X509_verify_cert. Each Check builds a fresh store
 * from the anchors and a fresh untrusted stack from the intermediates, so an anchor added between
 * checks counts from the next check, and no OpenSSL state outlives a call. The chain OpenSSL
 * builds is then mapped back to the caller's own certificate objects.
 */
#include "platform/crypto/trust_anchors.h"

#include <openssl/x509_vfy.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "platform/crypto/cert_reader.h"
#include "platform/crypto/crypto_errors.h"
#include "platform/crypto/openssl_support.h"
#include "platform/crypto/x509_parse.h"
#include "platform/stream.h"

namespace quelvo {
namespace {

using namespace crypto_detail;

using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE_free>>;
using StoreCtxPtr = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX_free>>;

struct X509StackFree {
  // Freeing the stack also drops the reference held for each X509 in it, since a push hands that
  // reference to the stack.
  void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};
using X509StackPtr = std::unique_ptr<STACK_OF(X509), X509StackFree>;

std::vector<TElX509Certificate> PemCertificates(const std::string& path) {
  // Loads the whole file into memory and returns only the certificates ReadPem finds in it.
  TMemoryStream file;
  file.LoadFromFile(path);
  return ReadPem(file.Data()).certificates;
}

X509Ptr ToX509(const TElX509Certificate& certificate) {
  // SharedX509 returns the certificate's own X509 with one more reference. BuiltChain depends on
  // that identity to find the caller's objects again. A certificate with no parsed form raises.
  X509Ptr x509 = SharedX509(certificate);
  if (!x509) RaiseOpenSslError("Invalid certificate data");
  return x509;
}

// The chain the check built, as the certificates it was given: the chain
// holds their own OpenSSL objects, so each is found by identity.
std::vector<TElX509Certificate> BuiltChain(X509_STORE_CTX* ctx, const std::vector<const TElX509Certificate*>& given) {
  std::vector<TElX509Certificate> chain;
  STACK_OF(X509)* built = X509_STORE_CTX_get0_chain(ctx);
  // A null chain simply gives an empty result.
  for (int i = 0; built && i < sk_X509_num(built); ++i) {
    const X509* x509 = sk_X509_value(built, i);
    auto same = std::find_if(given.begin(), given.end(),
                             [&](const TElX509Certificate* c) { return c->parsed()->x509.get() == x509; });
    // A certificate found by identity comes back as the caller's copy. Any other certificate in
    // the chain is rebuilt from its X509.
    chain.push_back(same != given.end() ? **same : CertificateFromX509(x509));
  }
  return chain;
}

}  // namespace

void TrustAnchors::AddPemFile(const std::string& path) {
  // The whole file is read before anything is added, so a file without certificates adds nothing
  // before the raise.
  std::vector<TElX509Certificate> found = PemCertificates(path);
  if (found.empty()) throw ECertificateError("No certificate found in \"" + path + "\"");
  for (auto& certificate : found) anchors_.push_back(std::move(certificate));
}

void TrustAnchors::AddDirectory(const std::string& path) {
  // The size before the scan shows whether any file added a certificate. Only regular files
  // directly in the directory are read, and sorting the paths makes the order of the anchors
  // independent of the order the directory lists them in.
  std::size_t before = anchors_.size();
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(path))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const auto& file : files)
    for (auto& certificate : PemCertificates(file.string())) anchors_.push_back(std::move(certificate));
  if (anchors_.size() == before) throw ECertificateError("No certificate found in \"" + path + "\"");
}

CertificateTrust TrustAnchors::Check(const TElX509Certificate& certificate,
                                     const std::vector<TElX509Certificate>& intermediates,
                                     std::optional<CivilTime> at) const {
  // Answers without touching OpenSSL, so an empty set of anchors never raises.
  if (anchors_.empty()) return {false, "no trust anchors given", {}};
  StorePtr store(X509_STORE_new());
  X509StackPtr untrusted(sk_X509_new_null());
  StoreCtxPtr ctx(X509_STORE_CTX_new());
  if (!store || !untrusted || !ctx) RaiseOpenSslError("Out of memory");
  // `given` holds pointers into `anchors_` and `intermediates`, which both stay unchanged for the
  // whole call, so the pointers are still valid when BuiltChain reads them.
  std::vector<const TElX509Certificate*> given{&certificate};
  for (const TElX509Certificate& anchor : anchors_) {
    X509Ptr x509 = ToX509(anchor);
    // The store takes its own reference, so the local one can go at the end of the iteration. A
    // failure is taken to mean a duplicate anchor, and its error is cleared.
    if (X509_STORE_add_cert(store.get(), x509.get()) != 1) TakeErrors();  // a duplicate anchor
    given.push_back(&anchor);
  }
  for (const TElX509Certificate& other : intermediates) {
    X509Ptr x509 = ToX509(other);
    // The push does not take a new reference, so the local reference passes to the stack. It is
    // released only once the push has succeeded; on failure the local pointer still frees it.
    if (sk_X509_push(untrusted.get(), x509.get()) <= 0) RaiseOpenSslError("Out of memory");
    x509.release();
    given.push_back(&other);
  }
  // `leaf` stays alive until Check returns, past both the verification and BuiltChain.
  X509Ptr leaf = ToX509(certificate);
  if (X509_STORE_CTX_init(ctx.get(), store.get(), leaf.get(), untrusted.get()) != 1)
    RaiseOpenSslError("Certificate check failed");
  // With a partial chain allowed, any anchor can end the chain even if it is not self-signed,
  // because it is trusted as given.
  X509_STORE_CTX_set_flags(ctx.get(), X509_V_FLAG_PARTIAL_CHAIN);
  if (at) {
    // tm counts years from 1900 and months from 0, so both fields are shifted. timegm reads the
    // fields as UTC. Without `at`, OpenSSL checks against the current time.
    std::tm tm{};
    tm.tm_year = at->year - 1900;
    tm.tm_mon = at->month - 1;
    tm.tm_mday = at->day;
    tm.tm_hour = at->hour;
    tm.tm_min = at->minute;
    tm.tm_sec = at->second;
    X509_STORE_CTX_set_time(ctx.get(), 0, timegm(&tm));
  }
  int result = X509_verify_cert(ctx.get());
  // Errors are cleared whatever the outcome, so a failed chain is reported only through the
  // returned reason.
  TakeErrors();
  if (result == 1) return {true, {}, BuiltChain(ctx.get(), given)};
  // The reason is OpenSSL's text for the verification error code, and the chain stays empty.
  return {false, X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx.get())), {}};
}

}  // namespace quelvo
