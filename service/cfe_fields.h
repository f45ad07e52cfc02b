// What the routes read from a CFE document: the issuer's RUT, which
// chooses the company key.
#pragma once

#include <string>

#include "xmldoc/xml_document.h"

namespace quelvo {

// The text of the first element whose local name is RUCEmisor, in document
// order (in a CFE under Emisor, in an envelope under Caratula), trimmed;
// empty when there is none.
std::u16string DocumentRucEmisor(TXMLDocument& xml);

}  // namespace quelvo
