// TElXMLEncryptor: encrypts one element of a document with XML Encryption
// (Triple-DES-CBC data encryption, the data key transported to an RSA
// certificate with PKCS #1 v1.5) and builds the EncryptedData element.
#pragma once

#include <memory>
#include <string>

#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/encryption/encrypted_data.h"
#include "xmlsec/encryption/encryption_types.h"
#include "xmlsec/signature/key_info.h"

namespace quelvo {

// Settings first, then Encrypt, then (after adjusting the result model if
// needed) Save, then the caller places the returned element. Every failure is
// an EElXMLEncryptionError and leaves the document untouched.
class TElXMLEncryptor {
 public:
  TElXMLEncryptedDataType EncryptedDataType() const { return encrypted_data_type_; }
  void SetEncryptedDataType(TElXMLEncryptedDataType value) { encrypted_data_type_ = value; }
  TElXMLEncryptionMethod EncryptionMethod() const { return encryption_method_; }
  void SetEncryptionMethod(TElXMLEncryptionMethod value) { encryption_method_ = value; }
  // True: the data key travels in an EncryptedKey for KeyEncryptionKeyData.
  bool EncryptKey() const { return encrypt_key_; }
  void SetEncryptKey(bool value) { encrypt_key_ = value; }
  TElXMLKeyEncryptionType KeyEncryptionType() const { return key_encryption_type_; }
  void SetKeyEncryptionType(TElXMLKeyEncryptionType value) { key_encryption_type_ = value; }
  TElXMLKeyTransportMethod KeyTransportMethod() const { return key_transport_method_; }
  void SetKeyTransportMethod(TElXMLKeyTransportMethod value) { key_transport_method_ = value; }
  // Consulted for key wrapping only.
  TElXMLKeyWrapMethod KeyWrapMethod() const { return key_wrap_method_; }
  void SetKeyWrapMethod(TElXMLKeyWrapMethod value) { key_wrap_method_ = value; }
  // Given to the EncryptedKey's KeyInfo before the key-encryption key data,
  // which replaces it.
  const std::u16string& KeyName() const { return key_name_; }
  void SetKeyName(std::u16string value) { key_name_ = std::move(value); }
  // For external data only.
  const std::u16string& MimeType() const { return mime_type_; }
  void SetMimeType(std::u16string value) { mime_type_ = std::move(value); }

  // The data key: a TElXMLKeyInfoSymmetricData. The caller keeps it.
  TElXMLKeyInfoData* KeyData() const { return key_data_; }
  void SetKeyData(TElXMLKeyInfoData* data) { key_data_ = data; }
  // The recipient: a TElXMLKeyInfoX509Data with an RSA certificate. The
  // caller keeps it.
  TElXMLKeyInfoData* KeyEncryptionKeyData() const { return kek_data_; }
  void SetKeyEncryptionKeyData(TElXMLKeyInfoData* data) { kek_data_ = data; }

  // Encrypts `Data` (an element of an engine document) into a new result
  // model. Errors: "No XML node available.", "No XML element available.",
  // "No key data available.", "Invalid key data.", "No Key Encryption Key
  // (KEK) data available.", "Invalid Key Encryption Key (KEK) data.", and
  // "Unsupported encryption settings" for settings this build does not
  // implement.
  void Encrypt(TElXMLDOMNode* Data);
  // The result model of the last successful Encrypt, or null.
  TElXMLEncryptedData* EncryptedData() const { return encrypted_data_.get(); }

  // Builds the EncryptedData element tree in `Document` and returns its top
  // element, not inserted. Errors: "EncryptedData not loaded", "No XML
  // document available.".
  TElXMLDOMElement* Save(TElXMLDOMDocument* Document);

 private:
  TElXMLEncryptedDataType encrypted_data_type_ = xedtElement;
  TElXMLEncryptionMethod encryption_method_ = xem3DES;
  bool encrypt_key_ = false;
  TElXMLKeyEncryptionType key_encryption_type_ = xetKeyTransport;
  TElXMLKeyTransportMethod key_transport_method_ = xktRSA15;
  TElXMLKeyWrapMethod key_wrap_method_ = xwm3DES;
  std::u16string key_name_;
  std::u16string mime_type_;
  TElXMLKeyInfoData* key_data_ = nullptr;
  TElXMLKeyInfoData* kek_data_ = nullptr;
  std::unique_ptr<TElXMLEncryptedData> encrypted_data_;
};

}  // namespace quelvo
