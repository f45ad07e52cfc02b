// Serialised XML made into one line: the tabs, line feeds and carriage
// returns of the markup go, while those that are part of the document's
// content can be kept as character references, so that a signature over the
// document still holds for the one-line text.
#pragma once

#include <string>
#include <string_view>

namespace quelvo {

enum class ContentLineBreaks {
  kDelete,     // flattening: the content loses them too
  kReference,  // "&#9;", "&#10;", "&#13;" in text and attribute values
};

// `xml` without tab, LF and CR. Inside tags, declarations and the document
// type a deleted run becomes one space where two names or a value and a name
// would otherwise meet. Comments and the white space between top-level nodes
// lose them in both modes; with kReference, character data inside the
// document element and attribute values keep them as references, CDATA
// sections are split around a reference, and processing instructions keep
// them as they are (they cannot hold a reference).
std::u16string OneLineXml(std::u16string_view xml, ContentLineBreaks content);

}  // namespace quelvo
