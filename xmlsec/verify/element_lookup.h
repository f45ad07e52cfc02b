// Small reads of the tree that verification needs: element text, child
// elements, and whether a node lies inside another.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xmlsec/dom/xml_dom.h"

namespace quelvo {

// The text content of `element`: its text and CDATA children and the
// characters its character and entity references stand for.
std::u16string ElementText(const TElXMLDOMElement& element);

// The child elements of `element`, in order. Raises EElXMLSecurityError
// "Malformed signature: text in <name>" for non-blank text between them.
std::vector<TElXMLDOMElement*> ChildElements(const TElXMLDOMElement& element);

bool IsElement(const TElXMLDOMElement* element, std::u16string_view namespaceUri, std::u16string_view localName);

// True when `node` is `scope` or lies below it.
bool IsInside(const TElXMLDOMNode* node, const TElXMLDOMNode* scope);

}  // namespace quelvo
