/*
 * Reads the min_rsa_bits setting through Settings::Size with kDefaultMinRsaBits as default, and
 * rejects values outside kLowestMinRsaBits to 65536.
 */
#include "service/min_rsa_bits_setting.h"

#include <string>

#include "platform/exception.h"
#include "xmlsec/signature/rsa_key_floor.h"

namespace quelvo {

int MinRsaBitsSetting(const Settings& settings) {
  const char* kName = Settings::NameOf(&Settings::min_rsa_bits);
  std::uint64_t bits = settings.Size(&Settings::min_rsa_bits, kDefaultMinRsaBits);
  // The upper bound also keeps the value within int for the cast below.
  if (bits < kLowestMinRsaBits || bits > 65536)
    throw Exception(std::string(kName) + " must be a number of bits from " + std::to_string(kLowestMinRsaBits) +
                    " to 65536, not " + std::to_string(bits));
  return static_cast<int>(bits);
}

}  // namespace quelvo
