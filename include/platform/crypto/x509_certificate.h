// The platform X.509 certificate: its DER form, parsed names, serial,
// validity, and the private key and store properties that came with it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto/private_key.h"
#include "platform/date_time.h"

namespace quelvo {

// A certificate time as written in the certificate (UTC, whole seconds).
using CertificateTime = CivilTime;

// Parsed once when read: copies share the parsed form, so key matching, name
// comparison and later checks use it instead of decoding the DER again.
class TElX509Certificate {
 public:
  struct Parsed;  // the OpenSSL certificate; defined for the crypto files only


  struct NameAttribute {
    std::string oid;        // dotted, e.g. "2.5.4.3"
    int stringType = 0;     // ASN.1 tag of the value (12 UTF8String, 19 PrintableString, ...)
    std::u16string value;   // decoded by its string type
  };

  // An empty certificate: no DER, no names, no key.
  TElX509Certificate() = default;
  // Parses a DER certificate; raises quelvo::Exception "Invalid certificate
  // data" when the bytes are not exactly one certificate.
  static TElX509Certificate FromDer(std::string_view der);
  static std::optional<TElX509Certificate> TryFromDer(std::string_view der);
  // From a certificate already parsed from exactly `der` (only the crypto
  // files can make one); nullopt when one of its fields does not read.
  static std::optional<TElX509Certificate> FromParsed(std::shared_ptr<const Parsed> parsed,
                                                      std::string_view der);

  bool IsEmpty() const { return der_.empty(); }
  const std::string& DER() const { return der_; }

  const std::vector<NameAttribute>& SubjectAttributes() const { return subject_; }
  const std::vector<NameAttribute>& IssuerAttributes() const { return issuer_; }
  // The DER encodings of the subject and issuer Name.
  const std::string& SubjectNameDer() const { return subject_der_; }
  const std::string& IssuerNameDer() const { return issuer_der_; }
  // The value of the last attribute of type `oid` in the name, or empty.
  static std::u16string LastValue(const std::vector<NameAttribute>& name, std::string_view oid);

  // The serial number INTEGER's content octets, big-endian, as encoded.
  const std::string& SerialNumber() const { return serial_; }
  const CertificateTime& ValidFrom() const { return not_before_; }
  const CertificateTime& ValidTo() const { return not_after_; }
  // DER SubjectPublicKeyInfo.
  const std::string& PublicKeyInfo() const { return spki_; }
  // The dotted object identifier of the public key's algorithm
  // ("1.2.840.113549.1.1.1" for RSA).
  const std::string& PublicKeyAlgorithm() const { return public_key_algorithm_; }

  bool HasPrivateKey() const { return key_.has_value(); }
  const PrivateKey* Key() const { return key_ ? &*key_ : nullptr; }
  void SetKey(std::optional<PrivateKey> key) { key_ = std::move(key); }
  // Attaches `key` when it pairs with this certificate's public key.
  bool AttachKeyIfMatching(const PrivateKey& key);
  // Null for an empty certificate.
  const Parsed* parsed() const { return parsed_.get(); }

  // The friendly name a certificate store keeps for it (empty elsewhere).
  const std::u16string& FriendlyName() const { return friendly_name_; }
  void SetFriendlyName(std::u16string name) { friendly_name_ = std::move(name); }

 private:
  std::string der_;
  std::vector<NameAttribute> subject_;
  std::vector<NameAttribute> issuer_;
  std::string subject_der_;
  std::string issuer_der_;
  std::string serial_;
  CertificateTime not_before_;
  CertificateTime not_after_;
  std::string spki_;
  std::string public_key_algorithm_;
  std::optional<PrivateKey> key_;
  std::u16string friendly_name_;
  std::shared_ptr<const Parsed> parsed_;
};

}  // namespace quelvo
