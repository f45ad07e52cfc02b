/*
 * Prints a certificate object as "Name: value" lines on standard output. PrintCertificate writes
 * the load result, key presence, validity times and serials, then PrintData writes the same list
 * of eleven fields for the subject and then the issuer. Each field name gets the prefix "Subject."
 * or "Issuer.", as in "Issuer.CommonName: ...". The UTF-16 overload of PrintLine converts its
 * value to UTF-8 and passes it to the narrow one, so every line goes through the same printf
 * format.
 */
#include "tools/cert_print.h"

#include <cstdio>
#include <utility>

#include "platform/date_time.h"
#include "platform/unicode.h"

namespace quelvo::tool {
namespace {

void PrintData(const std::string& prefix, const TCertData& data) {
  const std::pair<const char*, const std::u16string*> fields[] = {
      {"CommonName", &data.CommonName},       {"FullName", &data.FullName},
      {"Country", &data.Country},             {"Email", &data.Email},
      {"Locality", &data.Locality},           {"Organization", &data.Organization},
      {"OrganizationUnit", &data.OrganizationUnit}, {"State", &data.State},
      {"SerialNumber", &data.SerialNumber},   {"SerialNumberDec", &data.SerialNumberDec},
      {"UniqueID", &data.UniqueID}};
  for (const auto& [name, value] : fields) PrintLine((prefix + name).c_str(), *value);
}

}  // namespace

void PrintLine(const char* name, const std::string& value) { std::printf("%s: %s\n", name, value.c_str()); }
void PrintLine(const char* name, const std::u16string& value) { PrintLine(name, Utf16ToUtf8(value)); }

void PrintCertificate(const TX509Certificate& certificate, bool loaded) {
  PrintLine("Loaded", loaded ? "true" : "false");
  PrintLine("HasPrivateKey", certificate.HasPrivateKey() ? "true" : "false");
  PrintLine("ValidFrom", FormatDateTime(ToCivilTime(certificate.ValidFrom())));
  PrintLine("ValidTo", FormatDateTime(ToCivilTime(certificate.ValidTo())));
  PrintLine("SerialNumber", certificate.SerialNumber());
  PrintLine("SerialNumberDec", certificate.SerialNumberDec());
  PrintLine("Rut", certificate.Rut());
  PrintData("Subject.", certificate.Subject());
  PrintData("Issuer.", certificate.Issuer());
}

}  // namespace quelvo::tool
