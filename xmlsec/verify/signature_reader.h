// Reads what verification needs from a Signature element, checking that it
// has the structure XML Signature gives it.
#pragma once

#include <string>
#include <vector>

#include "xmlsec/dom/xml_dom.h"

namespace quelvo {

inline constexpr char16_t kExclusiveC14nNamespace[] = u"http://www.w3.org/2001/10/xml-exc-c14n#";

struct TElXMLTransformInfo {
  std::u16string algorithm;
  std::u16string prefixList;  // of an InclusiveNamespaces child, if any
};

struct TElXMLReferenceInfo {
  bool hasUri = false;
  std::u16string uri;
  std::vector<TElXMLTransformInfo> transforms;
  std::u16string digestMethod;
  std::string digestValue;  // decoded
};

struct TElXMLSignatureInfo {
  TElXMLDOMElement* signedInfo = nullptr;
  TElXMLTransformInfo canonicalization;
  std::u16string signatureMethod;
  bool hasHmacOutputLength = false;
  std::vector<TElXMLReferenceInfo> references;
  std::string signatureValue;  // decoded
  TElXMLDOMElement* keyInfo = nullptr;
};

// Raises EElXMLSecurityError "Malformed signature: ..." when an element is
// missing, out of order or unexpected, or a value is not base64.
TElXMLSignatureInfo ReadSignature(const TElXMLDOMElement& signature);
// The references of a Manifest element; the same errors ("Malformed
// signature: no Reference in Manifest" when it has none).
std::vector<TElXMLReferenceInfo> ReadManifest(const TElXMLDOMElement& manifest);

}  // namespace quelvo
