// Triple-DES (three-key EDE) in CBC mode with PKCS #5 padding.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quelvo {

inline constexpr std::size_t kTripleDesKeySize = 24;
inline constexpr std::size_t kTripleDesBlockSize = 8;

// The ciphertext of `plaintext` under the 24-byte `key` and the 8-byte `iv`:
// 1 to 8 padding bytes are always added, each holding their count, so the
// result is a whole number of blocks and never empty. Raises
// quelvo::Exception for a key or initialisation vector of another size.
std::string EncryptTripleDesCbc(std::string_view key, std::string_view iv, std::string_view plaintext);

}  // namespace quelvo
