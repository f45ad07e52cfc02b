// QUELVO_MIN_RSA_BITS: the least RSA key size the service signs with.
#pragma once

#include "platform/settings.h"

namespace quelvo {

// The setting's value in `settings`, 2048 when it is unset or empty. Raises
// Exception naming the setting when it is no number or is under 1024 bits.
int MinRsaBitsSetting(const Settings& settings);

}  // namespace quelvo
