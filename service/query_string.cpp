/*
 * Reads single query-string parameters by walking QUERY_STRING pair by pair; QueryFlag builds on
 * QueryParameter.
 */
#include "service/query_string.h"

#include <exception>

#include "platform/unicode.h"
#include "service/route_answers.h"
#include "service/url_decode.h"

namespace quelvo {

std::optional<std::u16string> QueryParameter(const TWebRequest& request, std::u16string_view name) {
  std::u16string query = request.GetFieldByName("QUERY_STRING");
  std::u16string_view rest = query;
  while (!rest.empty()) {
    std::size_t end = rest.find(u'&');
    std::u16string_view pair = rest.substr(0, end);
    rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
    std::size_t equals = pair.find(u'=');
    // The name part is everything before the first "=", compared case-sensitively. In a=1&b&a=2,
    // asking for a returns 1 and never reaches the second a.
    if (pair.substr(0, equals) != name) continue;
    if (equals == std::u16string_view::npos) return u"";
    try {
      return UrlDecode(pair.substr(equals + 1));
    } catch (const std::exception& e) {
      throw ERouteFailure(400, "The query parameter " + Utf16ToUtf8(name) + " is not URL-encoded: " + e.what());
    }
  }
  return std::nullopt;
}

bool QueryFlag(const TWebRequest& request, std::u16string_view name) {
  std::optional<std::u16string> value = QueryParameter(request, name);
  // Case matters: True or on count as false.
  return value && (*value == u"1" || *value == u"true" || *value == u"yes");
}

}  // namespace quelvo
