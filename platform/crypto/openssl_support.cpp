#include "platform/crypto/openssl_support.h"

#include <openssl/err.h>
#include <openssl/provider.h>

#include <mutex>

#include "platform/exception.h"

namespace quelvo::crypto_detail {

void EnsureProviders() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Loading "legacy" explicitly turns off the implicit default provider,
    // so both are loaded by name. They stay loaded for the process.
    OSSL_PROVIDER_load(nullptr, "default");
    OSSL_PROVIDER_load(nullptr, "legacy");
    ERR_clear_error();
  });
}

BioPtr MemoryBio(std::string_view bytes) {
  BioPtr bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
  if (!bio) RaiseOpenSslError("Out of memory");
  return bio;
}

std::string BioContents(BIO* bio) {
  char* data = nullptr;
  long size = BIO_get_mem_data(bio, &data);
  return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

std::string TakeErrors() {
  std::string text;
  while (unsigned long code = ERR_get_error()) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    if (!text.empty()) text += "; ";
    text += buffer;
  }
  return text;
}

void RaiseOpenSslError(const std::string& what) {
  std::string errors = TakeErrors();
  throw Exception(errors.empty() ? what : what + " (" + errors + ")");
}

}  // namespace quelvo::crypto_detail
