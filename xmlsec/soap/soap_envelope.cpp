/*
 * Wraps a SOAP envelope element. The constructor takes the first Header and first Body children in
 * the envelope's own namespace, matching local names without regard to ASCII case. Header and body
 * wrappers record their child elements when constructed. AppendBlock adds a block to both the DOM
 * and that list, while other DOM changes do not reach the list. EnsureHeader creates a Header on
 * demand.
 */
#include "xmlsec/soap/soap_envelope.h"

#include "platform/ascii.h"

namespace quelvo {
namespace {

std::vector<TElXMLDOMElement*> ChildElements(TElXMLDOMElement* element) {
  std::vector<TElXMLDOMElement*> children;
  for (TElXMLDOMNode* node = element->FirstChild(); node; node = node->NextSibling())
    if (auto* child = node->As<TElXMLDOMElement>()) children.push_back(child);
  return children;
}

}  // namespace

TElXMLSOAPHeader::TElXMLSOAPHeader(TElXMLDOMElement* element)
    : element_(element), blocks_(ChildElements(element)) {}

void TElXMLSOAPHeader::AppendBlock(TElXMLDOMElement* block) {
  element_->AppendChild(block);
  blocks_.push_back(block);
}

TElXMLSOAPBody::TElXMLSOAPBody(TElXMLDOMElement* element)
    : element_(element), entries_(ChildElements(element)) {}

TElXMLSOAPEnvelope::TElXMLSOAPEnvelope(TElXMLDOMElement* element, TElXMLSOAPVersion version)
    : element_(element), version_(version) {
  for (TElXMLDOMElement* child : ChildElements(element)) {
    if (child->NamespaceURI() != element->NamespaceURI()) continue;
    if (!header_ && EqualsIgnoringAsciiCase(child->LocalName(), u"Header"))
      header_ = std::make_unique<TElXMLSOAPHeader>(child);
    else if (!body_ && EqualsIgnoringAsciiCase(child->LocalName(), u"Body"))
      body_ = std::make_unique<TElXMLSOAPBody>(child);
  }
}

TElXMLSOAPHeader& TElXMLSOAPEnvelope::EnsureHeader() {
  if (!header_) {
    TElXMLDOMElement* header = element_->OwnerDocument()->CreateElementNS(NamespaceURI(), u"Header");
    // The new Header goes before the Body when there is one, otherwise at the end of the envelope.
    element_->InsertBefore(header, body_ ? body_->XMLElement() : nullptr);
    header_ = std::make_unique<TElXMLSOAPHeader>(header);
  }
  return *header_;
}

}  // namespace quelvo
