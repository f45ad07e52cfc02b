// SetData: stores the PKCS #12 path and password from the form fields.
#include <string>

#include "platform/exception.h"
#include "platform/unicode.h"
#include "service/config_file.h"
#include "service/request_origin.h"
#include "service/web_module.h"

namespace quelvo {
namespace {

// A stored value longer than this is no path or password anybody means.
constexpr std::uint64_t kDefaultMaxConfigValue = 4096;

// Only a POST from a page of this same host may change the configuration: a
// bare GET (a link, an image) or another site's form would otherwise rewrite
// it with the administrator's cached credentials.
void RequireSameOriginPost(const TWebRequest& request) {
  if (request.Method() != u"POST")
    throw Exception("setdata accepts only POST requests, not \"" + Utf16ToUtf8(request.Method()) +
                    "\"; nothing was written");
  std::u16string origin = request.GetFieldByName("HTTP_ORIGIN");
  std::u16string scheme = RequestScheme(request.GetFieldByName("REQUEST_SCHEME"), request.GetFieldByName("HTTPS"));
  if (!origin.empty() && !OriginMatchesHost(origin, scheme, request.GetFieldByName("HTTP_HOST")))
    throw Exception("setdata refused a request from another origin (" + Utf16ToUtf8(origin) +
                    "); nothing was written");
}

// Each value becomes one line of Firma.cfg: a line break in it would add a
// line of its own choosing, and a NUL would end the file name early where
// it is opened ("/etc/passwd\0.p12" names /etc/passwd).
void RequireStorable(const char* field, std::u16string_view value, std::uint64_t max_length) {
  if (value.find_first_of(u"\r\n") != std::u16string_view::npos)
    throw Exception(std::string("setdata refused: the ") + field +
                    " value holds a line break; nothing was written");
  if (value.find(u'\0') != std::u16string_view::npos)
    throw Exception(std::string("setdata refused: the ") + field + " value holds a NUL character; nothing was written");
  if (value.size() > max_length)
    throw Exception(std::string("setdata refused: the ") + field + " value is longer than " +
                    std::to_string(max_length) + " characters (QUELVO_MAX_CONFIG_VALUE); nothing was written");
}

// Another body (a document, a text) holds no fields: taking it as a form
// without any would erase the stored values.
void RequireForm(const TWebRequest& request) {
  if (!request.BodyIsForm())
    throw Exception("setdata reads a form (application/x-www-form-urlencoded or multipart/form-data), not a "
                    "body of type \"" + Utf16ToUtf8(request.ContentType()) + "\"; nothing was written");
}

}  // namespace

void TWebModule1::WebModule1SetDataAction(TWebActionItem&, TWebRequest& request, TWebResponse&, bool&) {
  RequireSameOriginPost(request);
  RequireForm(request);
  const TStringList& fields = request.ContentFields();
  std::u16string filename = fields.Values(u"filename");
  std::u16string password = fields.Values(u"password");
  std::uint64_t max_length = request.RequestSettings().Size(&Settings::max_config_value, kDefaultMaxConfigValue);
  RequireStorable("filename", filename, max_length);
  RequireStorable("password", password, max_length);
  // Written where GetData and Firmar read it, not into the current directory.
  WriteConfigFile(ConfigDir(request.RequestSettings()), filename, password);
}

}  // namespace quelvo
