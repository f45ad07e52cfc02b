/*
 * Declares a namespace on an element once for each non-empty entry of a space-separated prefix
 * list, as xmlns or xmlns:entry attributes.
 */
#include "xmlsec/dom/xml_prefix_declarations.h"

namespace quelvo {

void DeclarePrefixes(TElXMLDOMElement* element, std::u16string_view prefixes,
                     const std::u16string& namespaceURI) {
  while (!prefixes.empty()) {
    std::size_t space = prefixes.find(u' ');
    std::u16string_view piece = prefixes.substr(0, space);
    prefixes = space == std::u16string_view::npos ? std::u16string_view() : prefixes.substr(space + 1);
    // Doubled or edge spaces leave empty pieces, which are skipped: "a  b" declares only xmlns:a
    // and xmlns:b.
    if (piece.empty()) continue;
    std::u16string name = piece == u"#default" ? u"xmlns" : u"xmlns:" + std::u16string(piece);
    element->SetAttributeNS(kXmlnsNamespaceURI, name, namespaceURI);
  }
}

}  // namespace quelvo
