// GetData: shows the stored PKCS #12 path, and whether a password is set.
#include "service/config_file.h"
#include "service/error_pages.h"
#include "service/web_module.h"

namespace quelvo {

void TWebModule1::WebModule1GetDataAction(TWebActionItem&, TWebRequest& request, TWebResponse& response,
                                          bool&) {
  std::string dir = ConfigDir(request.RequestSettings());
  std::u16string filename;
  std::u16string password_shown;
  if (std::optional<std::string> path = FindConfigFile(dir)) {
    TStringList config = ReadConfigFile(*path);
    filename = config.Values(u"filename");
    // The password itself never leaves the server.
    if (!config.Values(u"password").empty()) password_shown = u"********";
  } else {
    filename = u"No existe " + TextFromPath(dir) + u"Firma.cfg";
  }
  // The page is HTML: a name such as "<script>.p12" is shown, never run.
  response.SetContent(HtmlEscapeValue(filename) + u" - " + password_shown);
}

}  // namespace quelvo
