/*
 * Fills a key or IV with fresh random bytes; the bit count is cut to whole bytes, so 100 gives 12.
 */
#include "xmlsec/encryption/key_info_symmetric_data.h"

#include "platform/crypto/random.h"

namespace quelvo {

void TElXMLSymmetricKey::Generate(std::size_t bits) { value_ = RandomBytes(bits / 8); }

void TElXMLSymmetricKey::GenerateIV(std::size_t bits) { iv_ = RandomBytes(bits / 8); }

}  // namespace quelvo
