/*
 * Finds, sets and generates the id attributes that WS-Security references point at.
 */
#include "xmlsec/soap/wsu_id.h"

#include <cstdint>

#include "platform/crypto/random.h"
#include "platform/unicode.h"
#include "xmlsec/soap/soap_namespaces.h"

namespace quelvo {
namespace {

TElXMLDOMAttr* IdAttribute(const TElXMLDOMElement* element) {
  // Attributes are scanned in order and the first match wins, so when both Id and wsu:Id are
  // present only the first one listed is read or overwritten.
  for (TElXMLDOMNode* node = element->FirstAttribute(); node; node = node->NextSibling())
    if (IsIdAttribute(*node->As<TElXMLDOMAttr>())) return node->As<TElXMLDOMAttr>();
  return nullptr;
}

}  // namespace

bool IsIdAttribute(const TElXMLDOMAttr& attr) {
  if (attr.IsNamespaceDeclaration()) return false;
  const std::u16string_view local = attr.LocalName();
  if (local != u"Id" && local != u"ID" && local != u"id") return false;
  const std::u16string& uri = attr.NamespaceURI();
  return uri.empty() || uri == kWsuNamespace || uri == kWsseNamespace;
}

std::u16string GetElementId(const TElXMLDOMElement* element) {
  TElXMLDOMAttr* attr = IdAttribute(element);
  return attr ? attr->Value() : std::u16string();
}

void SetElementId(TElXMLDOMElement* element, const std::u16string& id) {
  if (TElXMLDOMAttr* attr = IdAttribute(element))
    attr->SetValue(id);
  else
    element->SetAttributeNS(kWsuNamespace, u"wsu:Id", id);
}

std::u16string GenerateElementId() {
  std::string bytes = RandomBytes(4);
  std::uint32_t value = 0;
  // The four random bytes are read big-endian into 32 bits. The remainder by 2147483647 keeps the
  // result within 0 to 2147483646: for example, 0xFFFFFFFF is 4294967295, and 4294967295 %
  // 2147483647 = 1.
  for (unsigned char byte : bytes) value = value << 8 | byte;
  return u"id-" + Latin1ToUtf16(std::to_string(value % 2147483647u));
}

}  // namespace quelvo
