#include "platform/crypto/openssl_support.h"

#include <openssl/err.h>
#include <openssl/provider.h>

#include "platform/exception.h"

namespace quelvo::crypto_detail {

bool EnableLegacyProvider() {
  // Loading "legacy" by name turns off the implicit default provider, so the
  // default one is loaded by name beside it. Both stay loaded while the
  // process runs and are unloaded at exit, before OpenSSL's own clean-up.
  static const struct Providers {
    Providers() : default_provider(OSSL_PROVIDER_load(nullptr, "default")),
                  legacy(OSSL_PROVIDER_load(nullptr, "legacy")) {
      ERR_clear_error();
    }
    ~Providers() {
      if (legacy) OSSL_PROVIDER_unload(legacy);
      if (default_provider) OSSL_PROVIDER_unload(default_provider);
    }
    OSSL_PROVIDER* default_provider;
    OSSL_PROVIDER* legacy;
  } providers;
  return providers.legacy != nullptr;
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
