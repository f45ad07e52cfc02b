// Runs one operation route and turns its failure into the plain-text
// answer for programs: the status an ERouteFailure carries, 500 for
// anything else. Never raises.
#pragma once

#include <functional>

#include "service/web_response.h"

namespace quelvo {

void RunRoute(TWebResponse& response, const std::function<void()>& route);

}  // namespace quelvo
