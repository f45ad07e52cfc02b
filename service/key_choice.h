// Which key signs a request: the key a web server location pins
// (QUELVO_KEY) over the one the client names (header Quelvo-Key); without
// either, on the CFE routes, the one company key whose certificate's RUT is
// the document's RUCEmisor; else the default key.
#pragma once

#include <optional>
#include <string>

#include "xmldoc/xml_document.h"
#include "service/key_ring.h"
#include "service/route_settings.h"
#include "service/web_request.h"

namespace quelvo {

// The key named for this request, "" when none is. Raises ERouteFailure: 400
// for a header naming no key file or holding no key name, 500 for such a
// pinned setting (the server's configuration is at fault).
std::string NamedKey(const TWebRequest& request, const TRouteSettings& settings);

// `named` (what NamedKey gave), else (when `document` is given) the company
// key for its RUCEmisor, else "" (the default key).
std::string ChooseKey(const std::string& named, const TKeyring& keys, TXMLDocument* document);

}  // namespace quelvo
