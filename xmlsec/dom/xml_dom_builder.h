// Building a tree from outside the document model: linking new nodes
// without the checks and the prefix update of the tree operations
// (AppendChild, InsertBefore, SetAttributeNS). For code that keeps the tree
// well formed itself, such as the XML document component, which adds the
// nodes its callers ask for with the namespace declarations they need.
#pragma once

#include <string>

#include "xmlsec/dom/xml_dom_document.h"

namespace quelvo {

// Each operation takes a node made by the parent's own document and not yet
// in any tree; appending takes constant time.
class TElXMLDOMBuilder {
 public:
  // Links `child` as the last child of `parent`.
  static void AppendChild(TElXMLDOMNode* parent, TElXMLDOMNode* child);
  // Links `child` before `before`, a child of `parent`.
  static void InsertBefore(TElXMLDOMNode* parent, TElXMLDOMNode* child, TElXMLDOMNode* before);
  // Links `attr` as the last attribute of `element`; the caller has made
  // sure no attribute of the same name is there.
  static void AppendAttribute(TElXMLDOMElement* element, TElXMLDOMAttr* attr);
  // Appends a new text node holding `data` to `parent`, and returns it.
  static TElXMLDOMText* AppendText(TElXMLDOMNode* parent, const std::u16string& data);
};

}  // namespace quelvo
