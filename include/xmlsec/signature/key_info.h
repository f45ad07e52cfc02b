// Key information of a signature: the key source a signer signs with and
// the KeyInfo element that describes it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/crypto/x509_certificate.h"
#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/signature/formatter.h"
#include "xmlsec/signature/signature_types.h"

namespace quelvo {

// One description of a key inside KeyInfo.
class TElXMLKeyInfoItem {
 public:
  virtual ~TElXMLKeyInfoItem() = default;
  virtual bool IsEmpty() const = 0;
  // Builds this item's element and appends it to `parent`.
  virtual void SaveToXML(TElXMLDOMElement* parent, TElXMLFormatter& formatter) const = 0;
};

// A source of key material for signing and of key information to write.
class TElXMLKeyInfoData : public TElXMLKeyInfoItem {
 public:
  // The private key to sign with, or null.
  virtual const PrivateKey* SigningKey() const = 0;
  // Brings the written items up to date with the key material.
  virtual void Update() {}
};

struct TElXMLIssuerSerial {
  std::vector<TElX509Certificate::NameAttribute> IssuerRDN;
  std::string SerialNumber;  // big-endian, as in the certificate
};

// An X509Data element: the certificate and what is written about it.
class TElXMLKeyInfoX509Data : public TElXMLKeyInfoData {
 public:
  // Shares the caller's certificate object.
  const std::shared_ptr<TElX509Certificate>& Certificate() const { return certificate_; }
  void SetCertificate(std::shared_ptr<TElX509Certificate> certificate) { certificate_ = std::move(certificate); }

  TElXMLKeyInfoX509DataParams IncludeDataParams() const { return params_; }
  void SetIncludeDataParams(TElXMLKeyInfoX509DataParams params) { params_ = params; }
  // A KeyValue with the RSA public key, beside X509Data.
  bool IncludeKeyValue() const { return include_key_value_; }
  void SetIncludeKeyValue(bool value) { include_key_value_ = value; }
  bool HexSerialNumber() const { return hex_serial_number_; }
  void SetHexSerialNumber(bool value) { hex_serial_number_ = value; }

  const std::vector<TElXMLIssuerSerial>& IssuerSerials() const { return issuer_serials_; }
  const std::vector<std::vector<TElX509Certificate::NameAttribute>>& SubjectRDNs() const { return subject_rdns_; }

  const PrivateKey* SigningKey() const override;
  void Update() override;
  bool IsEmpty() const override { return !certificate_; }
  void SaveToXML(TElXMLDOMElement* parent, TElXMLFormatter& formatter) const override;

 private:
  std::shared_ptr<TElX509Certificate> certificate_;
  TElXMLKeyInfoX509DataParams params_;
  bool include_key_value_ = false;
  bool hex_serial_number_ = false;
  std::vector<TElXMLIssuerSerial> issuer_serials_;
  std::vector<std::vector<TElX509Certificate::NameAttribute>> subject_rdns_;
};

// The KeyInfo element.
class TElXMLKeyInfo {
 public:
  const std::u16string& ID() const { return id_; }
  void SetID(std::u16string id) { id_ = std::move(id); }
  const std::u16string& KeyName() const { return key_name_; }
  void SetKeyName(std::u16string name) { key_name_ = std::move(name); }
  // Shared with the signer; the caller keeps it.
  TElXMLKeyInfoData* KeyData() const { return key_data_; }
  void SetKeyData(TElXMLKeyInfoData* data);
  // Further descriptions, written after KeyName and before the key data's
  // element; KeyInfo owns them.
  void AddItem(std::unique_ptr<TElXMLKeyInfoItem> item) { items_.push_back(std::move(item)); }
  std::int32_t ItemCount() const { return static_cast<std::int32_t>(items_.size()); }

  void Clear();
  bool IsEmpty() const {
    return key_name_.empty() && items_.empty() && (!key_data_ || key_data_->IsEmpty());
  }
  // Builds the KeyInfo element and appends it to `parent`.
  void SaveToXML(TElXMLDOMElement* parent, TElXMLFormatter& formatter) const;

 private:
  std::u16string id_;
  std::u16string key_name_;
  TElXMLKeyInfoData* key_data_ = nullptr;
  std::vector<std::unique_ptr<TElXMLKeyInfoItem>> items_;
};

}  // namespace quelvo
