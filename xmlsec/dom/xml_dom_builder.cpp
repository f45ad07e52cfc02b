/*
 * Forwards each builder operation to the link surgery, which appends at the end or inserts before
 * a given child with no checks; AppendText also makes the text node in the parent's own document.
 */
#include "xmlsec/dom/xml_dom_builder.h"

#include "xmlsec/dom/internal/xml_dom_links.h"

namespace quelvo {

void TElXMLDOMBuilder::AppendChild(TElXMLDOMNode* parent, TElXMLDOMNode* child) {
  TElXMLDOMLinks::AppendFast(parent, child);
}

void TElXMLDOMBuilder::InsertBefore(TElXMLDOMNode* parent, TElXMLDOMNode* child, TElXMLDOMNode* before) {
  TElXMLDOMLinks::Link(TElXMLDOMLinks::FirstChildSlot(parent), parent, child, before);
}

void TElXMLDOMBuilder::AppendAttribute(TElXMLDOMElement* element, TElXMLDOMAttr* attr) {
  TElXMLDOMLinks::AppendAttribute(element, attr);
}

TElXMLDOMText* TElXMLDOMBuilder::AppendText(TElXMLDOMNode* parent, const std::u16string& data) {
  TElXMLDOMText* text = parent->OwnerDocument()->CreateTextNode(data);
  TElXMLDOMLinks::AppendFast(parent, text);
  return text;
}

}  // namespace quelvo
