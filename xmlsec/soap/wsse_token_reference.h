// Key information that names a security token: a SecurityTokenReference
// holding one Reference to the token's id.
#pragma once

#include <string>

#include "xmlsec/signature/key_info.h"

namespace quelvo {

struct TElXMLWSSEReference {
  std::u16string URI;        // "#" and the token's id
  std::u16string ValueType;  // the token's value type
};

class TElXMLWSSESecurityTokenReference : public TElXMLKeyInfoItem {
 public:
  TElXMLWSSEReference Reference;

  bool IsEmpty() const override { return Reference.URI.empty(); }
  // Both elements are made in the WS-Security namespace without prefix and
  // take the one bound where the signature is placed.
  void SaveToXML(TElXMLDOMElement* parent, TElXMLFormatter& formatter) const override;
};

}  // namespace quelvo
