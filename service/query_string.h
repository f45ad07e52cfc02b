// The parameters of a request's query string (?action=NAME&xmlns=URI).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "service/web_request.h"

namespace quelvo {

// The URL-decoded value of the first parameter named `name` (exactly),
// "" for a name without "="; nullopt when absent. Raises ERouteFailure 400
// for a malformed escape.
std::optional<std::u16string> QueryParameter(const TWebRequest& request, std::u16string_view name);

// True when the parameter is "1", "true" or "yes".
bool QueryFlag(const TWebRequest& request, std::u16string_view name);

}  // namespace quelvo
