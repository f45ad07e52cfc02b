// The result model of XML encryption: EncryptedData with the EncryptedKey it
// carries, and the writing of their element tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/signature/key_info.h"

namespace quelvo {

struct TElXMLEncryptionMethodType {
  std::u16string Algorithm;
  std::int32_t KeySize = 0;      // in bits; written when above 0
  std::string OAEPParams;        // raw bytes; written when not empty
  std::u16string DigestMethod;   // algorithm URI; written when not empty
};

// What EncryptedData and EncryptedKey have in common.
class TElXMLEncryptedType {
 public:
  TElXMLEncryptionMethodType EncryptionMethod;
  TElXMLKeyInfo KeyInfo;
  std::string CipherData;  // the cipher value, raw bytes
  std::u16string ID;
  std::u16string DataType;  // written as the Type attribute
  std::u16string MimeType;
  std::u16string Encoding;

 protected:
  // Id, Type, MimeType and Encoding, each when not empty.
  void SaveAttributes(TElXMLDOMElement* element) const;
  // EncryptionMethod, KeyInfo and CipherData, each when not empty.
  TElXMLDOMElement* SaveEncryptionMethod(TElXMLDOMDocument* document) const;
  void SaveKeyInfo(TElXMLDOMElement* parent) const;
  TElXMLDOMElement* SaveCipherData(TElXMLDOMDocument* document) const;
};

class TElXMLEncryptedKey : public TElXMLEncryptedType {
 public:
  std::u16string Recipient;
  std::u16string CarriedKeyName;

  // The EncryptedKey element, not inserted anywhere.
  TElXMLDOMElement* SaveToXML(TElXMLDOMDocument* document) const;
};

class TElXMLEncryptedData : public TElXMLEncryptedType {
 public:
  // Space-separated prefixes declared on the EncryptedData element for the
  // XML Encryption and XML Signature namespaces ("#default": as default
  // namespace); the element names themselves carry no prefix.
  std::u16string EncryptionPrefix = u"#default xenc";
  std::u16string SignaturePrefix = u"ds";

  // Made on first use.
  TElXMLEncryptedKey& EncryptedKey();
  bool HasEncryptedKey() const { return encrypted_key_ != nullptr; }

  // The EncryptedData element with its subtree, built in `document` and not
  // inserted anywhere.
  TElXMLDOMElement* SaveToXML(TElXMLDOMDocument* document) const;

 private:
  std::unique_ptr<TElXMLEncryptedKey> encrypted_key_;
};

}  // namespace quelvo
