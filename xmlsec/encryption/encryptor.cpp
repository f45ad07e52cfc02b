/*
 * Performs one XML encryption. Encrypt checks the settings and keys, serialises the element's
 * outer XML as UTF-8 and encrypts it with Triple-DES-CBC. When the key is to be encrypted too, it
 * RSA PKCS #1 v1.5-encrypts the data key for the recipient certificate. The finished model is kept
 * until Save writes it as an element tree.
 */
#include "xmlsec/encryption/encryptor.h"

#include "platform/crypto/public_key.h"
#include "platform/crypto/triple_des.h"
#include "platform/unicode.h"
#include "xmlsec/encryption/key_info_symmetric_data.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

[[noreturn]] void Fail(const char* message) { throw EElXMLEncryptionError(message); }

}  // namespace

void TElXMLEncryptor::Encrypt(TElXMLDOMNode* Data) {
  if (!Data) Fail("No XML node available.");
  // Only element data with Triple-DES is accepted, plus RSA 1.5 key transport when the key is
  // encrypted; anything else is refused before any work is done.
  if (encrypted_data_type_ != xedtElement || encryption_method_ != xem3DES ||
      (encrypt_key_ && (key_encryption_type_ != xetKeyTransport || key_transport_method_ != xktRSA15)))
    Fail("Unsupported encryption settings");
  if (Data->NodeType() != ntElement) Fail("No XML element available.");
  std::string plaintext = Utf16ToUtf8(Data->OuterXML());
  // Dropped here, so any failure below leaves EncryptedData null, while a failure in the checks
  // above keeps the previous result.
  encrypted_data_.reset();

  if (!key_data_) Fail("No key data available.");
  const auto* symmetric = dynamic_cast<const TElXMLKeyInfoSymmetricData*>(key_data_);
  // The key must be exactly kTripleDesKeySize bytes and the IV exactly one cipher block.
  if (!symmetric || symmetric->Key().Value().size() != kTripleDesKeySize ||
      symmetric->Key().IV().size() != kTripleDesBlockSize)
    Fail("Invalid key data.");
  const TElXMLSymmetricKey& key = symmetric->Key();

  auto result = std::make_unique<TElXMLEncryptedData>();
  // The IV is put in front of the ciphertext in the single cipher value.
  result->CipherData = key.IV() + EncryptTripleDesCbc(key.Value(), key.IV(), plaintext);
  result->DataType = kXmlEncElementType;
  result->EncryptionMethod.Algorithm = kXmlEncTripleDesCbc;

  if (encrypt_key_) {
    if (!kek_data_) Fail("No Key Encryption Key (KEK) data available.");
    const auto* x509 = dynamic_cast<const TElXMLKeyInfoX509Data*>(kek_data_);
    // X509 data with no certificate counts as invalid KEK data, the same as data of the wrong
    // type.
    const TElX509Certificate* recipient = x509 ? x509->Certificate().get() : nullptr;
    if (!recipient || !IsRsaPublicKey(*recipient))
      Fail("Invalid Key Encryption Key (KEK) data.");
    TElXMLEncryptedKey& encrypted_key = result->EncryptedKey();
    encrypted_key.EncryptionMethod.Algorithm = kXmlEncRsa15;
    try {
      encrypted_key.CipherData = EncryptRsaPkcs1(*recipient, key.Value());
    } catch (const Exception&) {
      // A modulus too short to carry the key.
      Fail("Invalid Key Encryption Key (KEK) data.");
    }
    // Attaching the key data resets the KeyInfo, key name included.
    encrypted_key.KeyInfo.SetKeyName(key_name_);
    encrypted_key.KeyInfo.SetKeyData(kek_data_);
  }
  // Stored only after every step has succeeded.
  encrypted_data_ = std::move(result);
}

TElXMLDOMElement* TElXMLEncryptor::Save(TElXMLDOMDocument* Document) {
  if (!encrypted_data_) Fail("EncryptedData not loaded");
  if (!Document) Fail("No XML document available.");
  // Each call builds a new tree in `Document` from the same model.
  return encrypted_data_->SaveToXML(Document);
}

}  // namespace quelvo
