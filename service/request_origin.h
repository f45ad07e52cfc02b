// Whether a request's Origin header names the host the request was sent to,
// so that a page of another site cannot make a browser change the
// configuration with its user's credentials.
#pragma once

#include <string_view>

namespace quelvo {

// True when `origin` ("scheme://host[:port]") names the scheme the request
// came by (`scheme`, "http" or "https") and the same host and port as `host`
// (the Host header, "host[:port]"): compared without regard to case, the
// scheme's default port (80, 443) counting as no port. An origin of "null",
// one that does not parse, or an empty host never match.
bool OriginMatchesHost(std::u16string_view origin, std::u16string_view scheme, std::u16string_view host);

// The scheme a request came by, from the server's REQUEST_SCHEME where it
// sets one, else its HTTPS variable ("on" or "1": https), else "http".
std::u16string RequestScheme(std::u16string_view request_scheme, std::u16string_view https);

}  // namespace quelvo
