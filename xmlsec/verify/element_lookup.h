// Small reads of the tree that verification needs: element text, child
// elements, whether a node lies inside another, elements by local name and
// the namespaces a prefix is declared for.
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

// Every element of `document` whose local name is `localName`, in document
// order, whatever its namespace.
std::vector<TElXMLDOMElement*> ElementsByLocalName(TElXMLDOMDocument& document, std::u16string_view localName);

// The namespace URIs the document's declarations bind `prefix` to (an empty
// prefix: the default namespace), each once, in document order.
std::vector<std::u16string> DeclaredNamespaces(TElXMLDOMDocument& document, std::u16string_view prefix);

}  // namespace quelvo
