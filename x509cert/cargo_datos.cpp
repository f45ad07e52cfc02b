// TX509Certificate::cargo_datos: the validity, name fields, serial numbers
// and RUT taken from the held certificate.
#include <algorithm>

#include "x509cert/distinguished_name.h"
#include "x509cert/serial_conversion.h"
#include "x509cert/x509_certificate.h"

namespace quelvo {
namespace {

using Name = std::vector<TElX509Certificate::NameAttribute>;

constexpr const char* kCountry = "2.5.4.6";
constexpr const char* kCommonName = "2.5.4.3";
constexpr const char* kEmail = "1.2.840.113549.1.9.1";
constexpr const char* kLocality = "2.5.4.7";
constexpr const char* kOrganization = "2.5.4.10";
constexpr const char* kOrganizationUnit = "2.5.4.11";
constexpr const char* kState = "2.5.4.8";

// Country, common name, full name, e-mail, locality, organisation, unit, state.
void FillNameFields(TCertData& data, const Name& name, const std::u16string& full_name) {
  // Every field is looked up through LastValue with the constant for that attribute. full_name
  // comes from the caller, since subject and issuer take it from different places.
  data.Country = TElX509Certificate::LastValue(name, kCountry);
  data.CommonName = TElX509Certificate::LastValue(name, kCommonName);
  data.FullName = full_name;
  data.Email = TElX509Certificate::LastValue(name, kEmail);
  data.Locality = TElX509Certificate::LastValue(name, kLocality);
  data.Organization = TElX509Certificate::LastValue(name, kOrganization);
  data.OrganizationUnit = TElX509Certificate::LastValue(name, kOrganizationUnit);
  data.State = TElX509Certificate::LastValue(name, kState);
}

}  // namespace

void TX509Certificate::cargo_datos() {
  FValidFrom = ToDateTime(cert->ValidFrom());
  FValidTo = ToDateTime(cert->ValidTo());

  const Name& subject = cert->SubjectAttributes();
  FillNameFields(FSubjectData, subject, cert->FriendlyName());

  std::string serial = cert->SerialNumber();
  // A zero byte is put in front of an empty serial or one whose first byte has its top bit set, so
  // bytes 80 01 become 00 80 01 before hex conversion.
  if (serial.empty() || static_cast<unsigned char>(serial[0]) >= 0x80) serial.insert(0, 1, '\0');
  FSubjectData.SerialNumber = BytesToHex(serial);
  // Any spaces BytesToHex leaves in its output are removed, and FSerialNumber and the decimal form
  // are both derived afterwards from that same string.
  std::erase(FSubjectData.SerialNumber, u' ');
  FSerialNumber = FSubjectData.SerialNumber;
  FSerialNumberDec = HexToDecimal(FSerialNumber);

  // The RUT is read from the subject's whole distinguished name string, not from a single
  // attribute.
  FRut = ExtractRut(DistinguishedNameString(subject));

  const Name& issuer = cert->IssuerAttributes();
  // The issuer's full name is its common name, whereas the subject's is the certificate's friendly
  // name.
  FillNameFields(FIssuerData, issuer, TElX509Certificate::LastValue(issuer, kCommonName));
  FIssuerData.UniqueID.clear();
  FIssuerData.UniqueID = ReversedDistinguishedName(DistinguishedNameString(issuer));
}

}  // namespace quelvo
