// What the Base64 transform of XML Signature decodes when it is given nodes:
// the text of the node set.
#pragma once

#include <string>

#include "xmlsec/transforms/node_set.h"

namespace quelvo {

inline constexpr char16_t kBase64TransformUri[] = u"http://www.w3.org/2000/09/xmldsig#base64";

// The string value of the set's text nodes (text, CDATA and the characters
// references stand for, in document order, the excluded subtree left out),
// as UTF-8: what the transform decodes when it is given nodes.
std::string NodeSetText(const TElXMLReferenceNodeSet& nodes);

}  // namespace quelvo
