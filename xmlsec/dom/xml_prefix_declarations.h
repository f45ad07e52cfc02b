// Namespace declarations made from a prefix list, as the signature and the
// encryption elements take their SignaturePrefix and EncryptionPrefix.
#pragma once

#include <string>
#include <string_view>

#include "xmlsec/dom/xml_dom_element.h"

namespace quelvo {

// For every space-separated entry of `prefixes`, declares `namespaceURI` on
// `element`: "#default" as the default namespace (xmlns), any other entry as
// xmlns:entry. An empty list declares nothing.
void DeclarePrefixes(TElXMLDOMElement* element, std::u16string_view prefixes,
                     const std::u16string& namespaceURI);

}  // namespace quelvo
