// The signature object model: Signature, SignedInfo, SignatureMethod,
// SignatureValue and KeyInfo, and the writing of the Signature element.
#pragma once

#include <string>

#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/signature/formatter.h"
#include "xmlsec/signature/key_info.h"
#include "xmlsec/signature/reference.h"

namespace quelvo {

struct TElXMLSignatureMethodType {
  std::u16string Algorithm;
  std::int32_t HMACOutputLength = 0;  // written when above 0
};

class TElXMLSignedInfo {
 public:
  std::u16string ID;
  std::u16string CanonicalizationMethod;  // the method's URI
  TElXMLSignatureMethodType SignatureMethod;
  // The signer's list, shared.
  TElXMLReferenceList* References = nullptr;

  TElXMLDOMElement* XMLElement() const { return element_; }
  // Builds the SignedInfo element and inserts it before `before` in `parent`.
  void SaveToXML(TElXMLDOMElement* parent, TElXMLDOMNode* before, TElXMLFormatter& formatter);

 private:
  TElXMLDOMElement* SaveReference(TElXMLDOMDocument* document, const TElXMLReference& reference,
                                  TElXMLFormatter& formatter) const;
  TElXMLDOMElement* element_ = nullptr;
};

struct TElXMLSignatureValue {
  std::u16string ID;
  std::string Value;
};

class TElXMLSignature {
 public:
  std::u16string ID;
  TElXMLSignedInfo SignedInfo;
  TElXMLSignatureValue SignatureValue;
  TElXMLKeyInfo KeyInfo;

  // Space-separated prefixes to declare for the XML Signature namespace on
  // the Signature element; "#default" declares it as default namespace.
  const std::u16string& SignaturePrefix() const { return signature_prefix_; }
  void SetSignaturePrefix(std::u16string prefix) { signature_prefix_ = std::move(prefix); }

  // Builds the Signature element in `document` (not inserted: the caller
  // places it through the formatter); SignedInfo is complete, SignatureValue
  // holds the value when there is one.
  TElXMLDOMElement* SaveToXML(TElXMLDOMDocument* document, TElXMLFormatter& formatter);
  // Writes a new SignatureValue element in place of the one written before.
  void UpdateSignatureValue(TElXMLFormatter& formatter);

  TElXMLDOMElement* XMLElement() const { return element_; }

 private:
  TElXMLDOMElement* SaveSignatureValue(TElXMLDOMDocument* document, TElXMLFormatter& formatter) const;

  std::u16string signature_prefix_ = u"ds";
  TElXMLDOMElement* element_ = nullptr;
  TElXMLDOMElement* value_element_ = nullptr;
};

}  // namespace quelvo
