/*
 * Writes the ds:KeyInfo subtree of a signature: an optional KeyName, any extra items, then the key
 * data. For an X.509 certificate, the key data can add an RSA KeyValue and an X509Data element.
 * Update, which SetKeyData calls, rebuilds the issuer/serial and subject lists from the
 * certificate. SaveToXML reads only those lists and the certificate itself, so the lists reflect
 * the certificate as of the last Update. Each element is filled between formatter Push and Pop and
 * attached to its parent only after its children.
 */
#include "xmlsec/signature/key_info.h"

#include "platform/base64.h"
#include "platform/unicode.h"
#include "xmlsec/signature/algorithm_uris.h"
#include "xmlsec/signature/x509_name_text.h"

namespace quelvo {
namespace {

TElXMLDOMElement* NewElement(TElXMLDOMDocument* document, const char16_t* localName) {
  return document->CreateElementNS(kXmlDsigNamespace, localName);
}

// Base64 output is ASCII, so widening it as Latin-1 gives the same characters in UTF-16.
std::u16string Base64(std::string_view bytes) { return Latin1ToUtf16(EncodeBase64(bytes)); }

}  // namespace

const PrivateKey* TElXMLKeyInfoX509Data::SigningKey() const {
  return certificate_ ? certificate_->Key() : nullptr;
}

// Each list holds at most one entry and is emptied when there is no certificate; a later save then
// writes an X509Data with no children.
void TElXMLKeyInfoX509Data::Update() {
  issuer_serials_.clear();
  subject_rdns_.clear();
  if (!certificate_) return;
  issuer_serials_.push_back({certificate_->IssuerAttributes(), certificate_->SerialNumber()});
  subject_rdns_.push_back(certificate_->SubjectAttributes());
}

void TElXMLKeyInfoX509Data::SaveToXML(TElXMLDOMElement* parent, TElXMLFormatter& formatter) const {
  TElXMLDOMDocument* document = parent->OwnerDocument();
  // KeyValue is written only for an RSA key and comes before X509Data, with Modulus then Exponent
  // inside RSAKeyValue.
  if (include_key_value_ && certificate_ && certificate_->Key() && certificate_->Key()->IsRsa()) {
    const PrivateKey& key = *certificate_->Key();
    TElXMLDOMElement* key_value = NewElement(document, u"KeyValue");
    formatter.Push(key_value);
    TElXMLDOMElement* rsa = NewElement(document, u"RSAKeyValue");
    formatter.Push(rsa);
    formatter.AppendElementWithText(rsa, NewElement(document, u"Modulus"), Base64(key.RsaModulus()), ttBase64);
    formatter.AppendElementWithText(rsa, NewElement(document, u"Exponent"), Base64(key.RsaPublicExponent()), ttBase64);
    formatter.Pop();
    formatter.AppendElement(key_value, rsa);
    formatter.Pop();
    formatter.AppendElement(parent, key_value);
  }
  TElXMLDOMElement* data = NewElement(document, u"X509Data");
  formatter.Push(data);
  // params_ chooses which children appear, but their order is fixed: issuer/serial, then subject
  // name, then certificate.
  if (params_.Contains(xkidX509IssuerSerial)) {
    for (const TElXMLIssuerSerial& entry : issuer_serials_) {
      TElXMLDOMElement* issuer_serial = NewElement(document, u"X509IssuerSerial");
      formatter.Push(issuer_serial);
      formatter.AppendElementWithText(issuer_serial, NewElement(document, u"X509IssuerName"),
                                      DistinguishedNameText(entry.IssuerRDN), ttNormal);
      formatter.AppendElementWithText(issuer_serial, NewElement(document, u"X509SerialNumber"),
                                      SerialNumberText(entry.SerialNumber, hex_serial_number_), ttNormal);
      formatter.Pop();
      formatter.AppendElement(data, issuer_serial);
    }
  }
  if (params_.Contains(xkidX509SubjectName)) {
    for (const auto& name : subject_rdns_)
      formatter.AppendElementWithText(data, NewElement(document, u"X509SubjectName"),
                                      DistinguishedNameText(name), ttNormal);
  }
  if (params_.Contains(xkidX509Certificate) && certificate_)
    formatter.AppendElementWithText(data, NewElement(document, u"X509Certificate"),
                                    Base64(certificate_->DER()), ttBase64);
  formatter.Pop();
  formatter.AppendElement(parent, data);
}

void TElXMLKeyInfo::SetKeyData(TElXMLKeyInfoData* data) {
  // Clear runs first, so setting key data also drops any KeyName and extra items set earlier. A
  // null pointer leaves the KeyInfo with no content.
  Clear();
  key_data_ = data;
  if (key_data_) key_data_->Update();
}

void TElXMLKeyInfo::Clear() {
  key_name_.clear();
  key_data_ = nullptr;
  items_.clear();
}

void TElXMLKeyInfo::SaveToXML(TElXMLDOMElement* parent, TElXMLFormatter& formatter) const {
  TElXMLDOMDocument* document = parent->OwnerDocument();
  TElXMLDOMElement* key_info = NewElement(document, u"KeyInfo");
  if (!id_.empty()) key_info->SetAttribute(u"Id", id_);
  formatter.Push(key_info);
  if (!key_name_.empty())
    formatter.AppendElementWithText(key_info, NewElement(document, u"KeyName"), key_name_, ttNormal);
  // Extra items are written after KeyName and before the key data.
  for (const auto& item : items_) item->SaveToXML(key_info, formatter);
  if (key_data_) key_data_->SaveToXML(key_info, formatter);
  formatter.Pop();
  formatter.AppendElement(parent, key_info);
}

}  // namespace quelvo
