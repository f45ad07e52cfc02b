// Size limits the administrator sets in QUELVO_* environment variables.
#pragma once

#include <cstdint>

namespace quelvo {

// The value of the environment variable `name` as a size: a decimal number,
// optionally followed by K, M or G (binary multiples, any case). `fallback`
// when the variable is unset or empty; raises Exception naming the variable
// when it holds anything else.
std::uint64_t SizeSetting(const char* name, std::uint64_t fallback);

}  // namespace quelvo
