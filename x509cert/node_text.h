// The hand-built signature path's own serialisers of a platform document
// element: a canonical-looking text (empty elements as start and end tag) and
// a compact one (empty elements self-closing), both with the attributes in a
// fixed order and text written as the parser delivered it.
#pragma once

#include <string>
#include <string_view>

#include "xmldoc/xml_document.h"

namespace quelvo {

// The element with its subtree; an empty element as "<a></a>".
std::u16string NodeToCanonicalText(const TXMLNode& node);
// The element with its subtree; an element without children, or whose only
// text is empty, as "<a/>".
std::u16string NodeToCompactText(const TXMLNode& node);
// Children that are neither elements nor the single text of a text element:
// text and CDATA sections are written as their normalised text; comments and
// processing instructions are left out.

// " name=\"value\"" for every attribute: namespace declarations first, each
// group ordered without regard to case, an exact repeat dropped. Empty for an
// element without attributes.
std::u16string WriteAttributes(const TXMLNode& node);
// Quotation marks as "&quot;"; tabs, CR LF pairs and lone CR or LF as one
// space each. "&", "<" and ">" stay as they are.
std::u16string EscapeAttributeValue(std::u16string_view value);
// CR LF pairs and lone CR as LF.
std::u16string NormalizeLineBreaks(std::u16string_view text);

}  // namespace quelvo
