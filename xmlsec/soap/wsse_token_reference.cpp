/*
 * Writes a SecurityTokenReference key information item whose single Reference child carries the
 * token's URI and, when set, its value type.
 */
#include "xmlsec/soap/wsse_token_reference.h"

#include "xmlsec/soap/soap_namespaces.h"

namespace quelvo {

void TElXMLWSSESecurityTokenReference::SaveToXML(TElXMLDOMElement* parent,
                                                 TElXMLFormatter& formatter) const {
  TElXMLDOMDocument* document = parent->OwnerDocument();
  TElXMLDOMElement* token_reference = document->CreateElementNS(kWsseNamespace, u"SecurityTokenReference");
  TElXMLDOMElement* reference = document->CreateElementNS(kWsseNamespace, u"Reference");
  reference->SetAttribute(u"URI", Reference.URI);
  if (!Reference.ValueType.empty()) reference->SetAttribute(u"ValueType", Reference.ValueType);
  // The Reference is appended to the token reference between Push and Pop, before the token
  // reference itself is appended to parent.
  formatter.Push(token_reference);
  formatter.AppendElement(token_reference, reference);
  formatter.Pop();
  formatter.AppendElement(parent, token_reference);
}

}  // namespace quelvo
