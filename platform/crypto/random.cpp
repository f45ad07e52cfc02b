/*
 * Fills a string of the requested length from OpenSSL's RAND_bytes, raising if the generator
 * fails.
 */
#include "platform/crypto/random.h"

#include <openssl/rand.h>

#include "platform/crypto/openssl_support.h"

namespace quelvo {

std::string RandomBytes(std::size_t count) {
  // A count of zero returns an empty string without calling the generator.
  std::string bytes(count, '\0');
  if (count != 0 &&
      RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
    crypto_detail::RaiseOpenSslError("Random generator failed");
  return bytes;
}

}  // namespace quelvo
