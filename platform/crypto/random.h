// Cryptographically strong random bytes, for session keys, initialisation
// vectors and element ids.
#pragma once

#include <cstddef>
#include <string>

namespace quelvo {

// `count` random bytes from the operating system's generator.
std::string RandomBytes(std::size_t count);

}  // namespace quelvo
