// The key a request names: the one a web server location pins (QUELVO_KEY)
// over the one the client names (header Quelvo-Key). Without either, the CFE
// routes take the one company key whose certificate's RUT is the document's
// RUCEmisor, else the default key (TWebModule1::RequireSigningKey).
#pragma once

#include <string>

#include "service/route_settings.h"
#include "service/web_request.h"

namespace quelvo {

// The key named for this request, "" when none is. Raises ERouteFailure: 400
// for a header naming no key file or holding no key name, 500 for such a
// pinned setting (the server's configuration is at fault).
std::string NamedKey(const TWebRequest& request, const TRouteSettings& settings);

}  // namespace quelvo
