// TX509Certificate::cargo_datos: the validity, name fields, serial numbers
// and RUT taken from the held certificate.
#include <algorithm>

#include "x509cert/distinguished_name.h"
#include "x509cert/extract_field.h"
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
  data.Country = TElX509Certificate::LastValue(name, kCountry);
  data.CommonName = TElX509Certificate::LastValue(name, kCommonName);
  data.FullName = full_name;
  data.Email = TElX509Certificate::LastValue(name, kEmail);
  data.Locality = TElX509Certificate::LastValue(name, kLocality);
  data.Organization = TElX509Certificate::LastValue(name, kOrganization);
  data.OrganizationUnit = TElX509Certificate::LastValue(name, kOrganizationUnit);
  data.State = TElX509Certificate::LastValue(name, kState);
}

// The issuer's attributes in reverse order joined by ",". A "/" inside a value
// splits it, and an empty piece ends the walk.
std::u16string ReversedIssuer(const Name& issuer) {
  std::u16string rest = DistinguishedNameString(issuer).substr(1);
  std::u16string reversed;
  std::u16string token = ExtractField(rest, 1, u'/', false);
  while (!token.empty()) {
    const std::size_t consumed = token.size() + 1;
    if (!reversed.empty()) token += u',';
    reversed = token + reversed;
    rest.erase(0, std::min(consumed, rest.size()));
    token = ExtractField(rest, 1, u'/', false);
  }
  return reversed;
}

}  // namespace

void TX509Certificate::cargo_datos() {
  FValidFrom = ToDateTime(cert->ValidFrom());
  FValidTo = ToDateTime(cert->ValidTo());

  const Name& subject = cert->SubjectAttributes();
  FillNameFields(FSubjectData, subject, cert->FriendlyName());

  std::string serial = cert->SerialNumber();
  if (serial.empty() || static_cast<unsigned char>(serial[0]) >= 0x80) serial.insert(0, 1, '\0');
  FSubjectData.SerialNumber = BytesToHex(serial);
  std::erase(FSubjectData.SerialNumber, u' ');
  FSerialNumber = FSubjectData.SerialNumber;
  FSerialNumberDec = HexToDecimal(FSerialNumber);

  const std::u16string subject_text = DistinguishedNameString(subject);
  const std::size_t marker = subject_text.find(u"/SN=RUC");
  FRut = marker == std::u16string::npos ? std::u16string() : subject_text.substr(marker + 7, 12);

  const Name& issuer = cert->IssuerAttributes();
  FillNameFields(FIssuerData, issuer, TElX509Certificate::LastValue(issuer, kCommonName));
  FIssuerData.UniqueID.clear();
  FIssuerData.UniqueID = ReversedIssuer(issuer);
}

}  // namespace quelvo
