/*
 * Turns a loaded key into a TKeyStatus and then into JSON. KeyStatusOf stops after the name and
 * problem when no certificate loaded; otherwise it fills the certificate fields and compares the
 * validity period with now_utc. KeyStatusJson always writes the name and both flags, the problem
 * only when set, and the certificate fields only when loads.
 */
#include "x509cert/key_status.h"

#include <cmath>

#include "platform/json_text.h"
#include "platform/unicode.h"
#include "xmlsec/signature/x509_name_text.h"

namespace quelvo {
namespace {

std::string IsoTime(TDateTime time) {
  std::string text = FormatDateTime(ToCivilTime(time));  // "YYYY-MM-DD hh:mm:ss"
  // Index 10 is the space between date and time, so "YYYY-MM-DD hh:mm:ss" becomes
  // "YYYY-MM-DDThh:mm:ssZ".
  text[10] = 'T';
  return text + "Z";
}

}  // namespace

TKeyStatus KeyStatusOf(const TLoadedKey& key, const CivilTime& now_utc) {
  TKeyStatus status;
  status.name = key.name.empty() ? "default" : key.name;
  if (!key.certificate) {
    status.problem = Utf16ToUtf8(key.report);
    return status;
  }
  const TX509Certificate& certificate = *key.certificate;
  status.loads = true;
  if (certificate.cert) status.subject = Utf16ToUtf8(DistinguishedNameText(certificate.cert->SubjectAttributes()));
  status.rut = Utf16ToUtf8(certificate.Rut());
  status.serial = Utf16ToUtf8(certificate.SerialNumber());
  status.not_after = IsoTime(certificate.ValidTo());
  TDateTime now = ToDateTime(now_utc);
  // The difference is in days; floor rounds it down, so half a day left gives 0 and half a day
  // past gives -1.
  status.days_left = static_cast<long>(std::floor(certificate.ValidTo() - now));
  // Only a certificate within its validity period, both ends included, is marked usable.
  if (now > certificate.ValidTo()) {
    status.problem = "the certificate expired on " + status.not_after;
  } else if (now < certificate.ValidFrom()) {
    status.problem = "the certificate is not valid before " + IsoTime(certificate.ValidFrom());
  } else {
    status.usable = true;
  }
  return status;
}

std::string KeyStatusJson(const TKeyStatus& status) {
  std::string json = "{";
  AppendJsonField(json, "key", status.name);
  json += status.usable ? ", \"ok\": true" : ", \"ok\": false";
  json += status.loads ? ", \"loads\": true" : ", \"loads\": false";
  if (!status.problem.empty()) {
    json += ", ";
    AppendJsonField(json, "problem", status.problem);
  }
  if (status.loads) {
    for (const auto& [name, value] : {std::pair<const char*, const std::string&>{"subject", status.subject},
                                      {"rut", status.rut},
                                      {"serial", status.serial},
                                      {"not_after", status.not_after}}) {
      json += ", ";
      AppendJsonField(json, name, value);
    }
    json += ", \"days_left\": " + std::to_string(status.days_left);
  }
  json += "}";
  return json;
}

}  // namespace quelvo
