// SetData: stores the PKCS #12 path and password from the form fields.
#include "service/config_file.h"
#include "service/web_module.h"

namespace quelvo {

void TWebModule1::WebModule1SetDataAction(TWebActionItem&, TWebRequest& request, TWebResponse&, bool&) {
  const TStringList& fields = request.ContentFields();
  // Written where GetData and Firmar read it, not into the current directory.
  WriteConfigFile(ConfigDir(), fields.Values(u"filename"), fields.Values(u"password"));
}

}  // namespace quelvo
