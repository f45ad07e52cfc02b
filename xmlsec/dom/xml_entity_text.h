// The text an unresolved entity reference stands for, where the tree needs
// a value (attribute values read by program).
#pragma once

#include <string>

#include "xmlsec/dom/xml_dom_character_data.h"

namespace quelvo {

// Appends the character of a character reference, the character of a
// predefined entity, the replacement text declared in the internal subset,
// or else the reference as written ("&name;").
void AppendEntityText(const TElXMLDOMEntityReference& ref, std::u16string& out);

}  // namespace quelvo
