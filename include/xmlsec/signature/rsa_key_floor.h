// The least RSA key size the engine signs and verifies with, and the hashes
// a certificate's signature is no longer relied on with.
#pragma once

#include <string>
#include <string_view>

namespace quelvo {

// Keys under 2048 bits are refused unless the caller lowers the floor, and
// never to less than 1024 bits.
inline constexpr int kDefaultMinRsaBits = 2048;
inline constexpr int kLowestMinRsaBits = 1024;

// `bits` as a floor; raises EElXMLSecurityError "The least RSA key size
// cannot be under 1024 bits (N given)" below kLowestMinRsaBits.
int CheckedMinRsaBits(int bits);

// "Weak key (N bits): signing takes an RSA key of at least F bits": why a
// key of `bits` does not sign under the floor `floor`.
std::string WeakSigningKeyMessage(int bits, int floor);

// "weak key (N bits)": why a key of `bits` is refused.
std::string WeakKeyReason(int bits);

// True for the hashes whose collisions are practical (MD2, MD4, MD5, SHA-1),
// by the names SignatureHashName gives.
bool IsBrokenHash(std::string_view name);

}  // namespace quelvo
