#include "xmlsec/soap/soap_envelope.h"

namespace quelvo {
namespace {

std::vector<TElXMLDOMElement*> ChildElements(TElXMLDOMElement* element) {
  std::vector<TElXMLDOMElement*> children;
  for (TElXMLDOMNode* node = element->FirstChild(); node; node = node->NextSibling())
    if (auto* child = node->As<TElXMLDOMElement>()) children.push_back(child);
  return children;
}

bool SameNameIgnoringCase(const std::u16string& name, std::u16string_view expected) {
  if (name.size() != expected.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    char16_t e = expected[i];
    if (e >= u'A' && e <= u'Z') e = static_cast<char16_t>(e + 32);
    if (c != e) return false;
  }
  return true;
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
    if (!header_ && SameNameIgnoringCase(child->LocalName(), u"Header"))
      header_ = std::make_unique<TElXMLSOAPHeader>(child);
    else if (!body_ && SameNameIgnoringCase(child->LocalName(), u"Body"))
      body_ = std::make_unique<TElXMLSOAPBody>(child);
  }
}

TElXMLSOAPHeader& TElXMLSOAPEnvelope::EnsureHeader() {
  if (!header_) {
    TElXMLDOMElement* header = element_->OwnerDocument()->CreateElementNS(NamespaceURI(), u"Header");
    element_->InsertBefore(header, body_ ? body_->XMLElement() : nullptr);
    header_ = std::make_unique<TElXMLSOAPHeader>(header);
  }
  return *header_;
}

}  // namespace quelvo
