// Ids of the elements a WS-Security signature refers to: reading, setting
// and generating them.
#pragma once

#include <string>

#include "xmlsec/dom/xml_dom.h"

namespace quelvo {

// An attribute named Id, ID or id in no namespace or in the WS-Security
// utility or extension namespace (namespace declarations are none).
bool IsIdAttribute(const TElXMLDOMAttr& attr);
// The value of the element's first attribute named Id, ID or id in no
// namespace or in the WS-Security utility or extension namespace; empty
// when it has none.
std::u16string GetElementId(const TElXMLDOMElement* element);
// Writes `id` into that attribute when there is one, otherwise adds wsu:Id.
void SetElementId(TElXMLDOMElement* element, const std::u16string& id);
// "id-" followed by a random number from 0 to 2147483646 in decimal.
std::u16string GenerateElementId();

}  // namespace quelvo
