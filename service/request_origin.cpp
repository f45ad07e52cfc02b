#include "service/request_origin.h"

#include <string>

#include "platform/ascii.h"
#include "platform/string_list.h"

namespace quelvo {
namespace {

// "host:port" with a default port dropped, lower-cased.
std::u16string Authority(std::u16string_view authority, std::u16string_view default_port) {
  std::u16string text = AsciiLowered(authority);
  std::size_t colon = text.rfind(u':');
  // A colon inside "[...]" belongs to an IPv6 address, not to a port.
  if (colon != std::u16string::npos && text.find(u']', colon) == std::u16string::npos &&
      std::u16string_view(text).substr(colon + 1) == default_port)
    text.erase(colon);
  return text;
}

}  // namespace

bool OriginMatchesHost(std::u16string_view origin, std::u16string_view request_scheme, std::u16string_view host) {
  std::size_t scheme_end = origin.find(u"://");
  if (scheme_end == std::u16string_view::npos || host.empty()) return false;
  std::u16string_view scheme = origin.substr(0, scheme_end);
  // A page served over https is another origin than the plain http one.
  if (!EqualsIgnoringAsciiCase(scheme, request_scheme)) return false;
  std::u16string_view authority = origin.substr(scheme_end + 3);
  if (authority.empty() || authority.find_first_of(u"/?#@") != std::u16string_view::npos) return false;
  std::u16string_view default_port;
  if (EqualsIgnoringAsciiCase(scheme, u"http")) default_port = u"80";
  else if (EqualsIgnoringAsciiCase(scheme, u"https")) default_port = u"443";
  else return false;
  return Authority(authority, default_port) == Authority(host, default_port);
}

std::u16string RequestScheme(std::u16string_view request_scheme, std::u16string_view https) {
  if (!request_scheme.empty()) return std::u16string(request_scheme);
  return EqualsIgnoringAsciiCase(https, u"on") || https == u"1" ? u"https" : u"http";
}

}  // namespace quelvo
