// The error of envelope signing and checking: a submission envelope that
// cannot be signed as it stands. The message names the part at fault (the
// cover, or a CFE by its index, Serie and Nro).
#pragma once

#include "platform/exception.h"

namespace quelvo {

QUELVO_EXCEPTION(EEnvelopeError, Exception);

}  // namespace quelvo
