// Message digests (MD5 and the SHA family) over byte strings.
#pragma once

#include <string>
#include <string_view>

namespace quelvo {

enum class DigestAlgorithm { MD5, SHA1, SHA224, SHA256, SHA384, SHA512 };

// The raw digest bytes of `data`.
std::string ComputeDigest(DigestAlgorithm algorithm, std::string_view data);

}  // namespace quelvo
