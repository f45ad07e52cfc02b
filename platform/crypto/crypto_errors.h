// Errors that the certificate readers raise instead of reporting a failure.
#pragma once

#include "platform/exception.h"

namespace quelvo {

QUELVO_EXCEPTION(ECertificateError, Exception);

}  // namespace quelvo
