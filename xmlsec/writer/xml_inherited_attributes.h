// The attributes in the xml namespace that the top element of a document
// subset takes over from the ancestors left out of the subset.
#pragma once

#include <string>
#include <vector>

#include "xmlsec/dom/xml_dom.h"

namespace quelvo {

struct TElXMLInheritedAttribute {
  std::u16string name;  // "xml:lang", ...
  std::u16string value;
  // The value stands in place of the element's own attribute of that name
  // (a joined xml:base), not only where the element has none.
  bool replacesOwn = false;
};

// The xml: attributes `top` inherits when written on its own in `method`,
// its ancestors from `reference` up left out; given or declared as defaults
// in the document type, the nearest of each name:
// - Canonical XML 1.0: every attribute in the xml namespace (xml:lang,
//   xml:space, xml:base, xml:id and any other), so that changing any of them
//   above the subset changes its canonical form;
// - Canonical XML 1.1: xml:lang and xml:space, and xml:base as the values of
//   the ancestors (and the element's own) joined by URI resolution; xml:id
//   and other xml: attributes are not inherited;
// - exclusive canonicalisation: none.
std::vector<TElXMLInheritedAttribute> InheritedXmlAttributes(const TElXMLDOMElement& top,
                                                             const TElXMLDOMNode* reference,
                                                             TElXMLCanonicalizationMethod method);

}  // namespace quelvo
