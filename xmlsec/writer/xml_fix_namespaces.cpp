// The namespace fix-up that makes an element declare the prefixes it uses.
#include "xmlsec/dom/xml_dom_element.h"

namespace quelvo {

// Elements made by program carry a namespace URI without a declaration;
// this adds the declarations (at the end of the attribute list, where they
// stay). A tree read from input never needs one.
void TElXMLDOMElement::FixNamespaces() {
  const std::u16string& prefix = Name().prefix;
  if (GetCurrentNSURI(prefix) != NamespaceURI()) {
    std::u16string uri = NamespaceURI();
    SetAttributeNS(kXmlnsNamespaceURI, prefix.empty() ? u"xmlns" : u"xmlns:" + prefix, uri);
  }
  for (TElXMLDOMAttr* attr = FirstAttribute(); attr; attr = static_cast<TElXMLDOMAttr*>(attr->NextSibling())) {
    const std::u16string& attrPrefix = attr->Name().prefix;
    if (attrPrefix.empty() || attr->IsNamespaceDeclaration()) continue;
    std::u16string declaration = u"xmlns:" + attrPrefix;
    if (GetCurrentNSURI(attrPrefix) != attr->NamespaceURI() && !HasAttribute(declaration)) {
      std::u16string uri = attr->NamespaceURI();
      SetAttributeNS(kXmlnsNamespaceURI, declaration, uri);
    }
  }
}

}  // namespace quelvo
