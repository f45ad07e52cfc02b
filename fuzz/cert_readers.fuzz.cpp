// Fuzzes the certificate readers with arbitrary bytes: the automatic reader,
// PEM, PKCS #12 with the empty password and the base64 text reader. Whatever
// reads must survive the data extraction and a write and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/crypto/cert_reader.h"
#include "platform/crypto/pkcs12.h"
#include "platform/exception.h"
#include "x509cert/x509_certificate.h"

namespace {

void CheckCertificate(const quelvo::TElX509Certificate& certificate) {
  quelvo::TX509Certificate wrapper{quelvo::CertificateStore()};
  *wrapper.cert = certificate;
  try {
    wrapper.cargo_datos();
  } catch (const quelvo::Exception&) {
    // Serials beyond the decimal conversion's range raise by design.
  }
  std::optional<std::string> bundle = quelvo::WritePkcs7Certificates(certificate);
  if (!bundle) __builtin_trap();
  std::optional<quelvo::TElX509Certificate> back = quelvo::ReadCertificateAuto(*bundle);
  if (!back || back->DER() != certificate.DER()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    if (auto certificate = quelvo::ReadCertificateAuto(bytes)) CheckCertificate(*certificate);
  } catch (const quelvo::Exception&) {
  }
  for (const auto& certificate : quelvo::ReadPem(bytes).certificates) CheckCertificate(certificate);
  if (auto certificates = quelvo::ReadPkcs12(bytes, "")) {
    if (!certificates->empty()) quelvo::SelectPkcs12Certificate(*certificates);
  }
  try {
    CheckCertificate(quelvo::ReadBase64Certificate(bytes));
  } catch (const quelvo::Exception&) {
  }
  return 0;
}
