/*
 * Reads and writes wsse:Security header blocks and the binary security tokens in them. Load wraps
 * an existing Security element and collects its wsse:BinarySecurityToken children. Create makes a
 * new Security element that is not yet attached anywhere. AddToken writes a token as the block's
 * last child and keeps it in tokens_.
 */
#include "xmlsec/soap/wsse_security.h"

#include "xmlsec/soap/soap_namespaces.h"
#include "xmlsec/soap/wsu_id.h"

namespace quelvo {

void TElXMLWSSEBinarySecurityToken::LoadFromXML(TElXMLDOMElement* element) {
  element_ = element;
  ValueType = element->GetAttribute(u"ValueType");
  EncodingType = element->GetAttribute(u"EncodingType");
  ID = GetElementId(element);
  // Text is cleared and rebuilt from the direct text and CDATA children in order. A token split
  // into "MII" and "Bx" reads as "MIIBx", and element children add nothing.
  Text.clear();
  for (TElXMLDOMNode* node = element->FirstChild(); node; node = node->NextSibling())
    if (node->NodeType() == ntText || node->NodeType() == ntCDATASection) Text += node->NodeValue();
}

void TElXMLWSSEBinarySecurityToken::SaveToXML(TElXMLDOMElement* parent) {
  TElXMLDOMDocument* document = parent->OwnerDocument();
  TElXMLDOMElement* element = document->CreateElementNS(kWsseNamespace, u"BinarySecurityToken");
  element->AppendChild(document->CreateTextNode(Text));
  if (!ValueType.empty()) element->SetAttribute(u"ValueType", ValueType);
  if (!EncodingType.empty()) element->SetAttribute(u"EncodingType", EncodingType);
  // The fresh element has no id attribute yet, so SetElementId adds wsu:Id here.
  if (!ID.empty()) SetElementId(element, ID);
  parent->AppendChild(element);
  element_ = element;
}

std::unique_ptr<TElXMLWSSESecurity> TElXMLWSSESecurity::Load(TElXMLDOMElement* element) {
  std::unique_ptr<TElXMLWSSESecurity> security(new TElXMLWSSESecurity(element));
  for (TElXMLDOMNode* node = element->FirstChild(); node; node = node->NextSibling()) {
    auto* child = node->As<TElXMLDOMElement>();
    if (!child || child->NamespaceURI() != kWsseNamespace || child->LocalName() != u"BinarySecurityToken")
      continue;
    auto token = std::make_unique<TElXMLWSSEBinarySecurityToken>();
    token->LoadFromXML(child);
    security->tokens_.push_back(std::move(token));
  }
  return security;
}

std::unique_ptr<TElXMLWSSESecurity> TElXMLWSSESecurity::Create(TElXMLDOMDocument* document) {
  TElXMLDOMElement* element = document->CreateElementNS(kWsseNamespace, u"Security");
  return std::unique_ptr<TElXMLWSSESecurity>(new TElXMLWSSESecurity(element));
}

TElXMLWSSEBinarySecurityToken* TElXMLWSSESecurity::AddToken(
    std::unique_ptr<TElXMLWSSEBinarySecurityToken> token) {
  token->SaveToXML(element_);
  tokens_.push_back(std::move(token));
  return tokens_.back().get();
}

}  // namespace quelvo
