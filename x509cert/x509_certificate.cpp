/*
 * Wraps a certificate object together with the certificate store it is looked up in and the
 * settings that bound loading. Certificates are loaded from a PKCS #12 file, a certificate file,
 * base64 text, or a store search by common name or RUT. Each successful load replaces the contents
 * of the shared certificate object and then calls cargo_datos. The class also writes the
 * certificate as a PKCS #7 bundle and fills a combo box with the common names of store
 * certificates that pass a validity and key filter.
 */
#include "x509cert/x509_certificate.h"

#include "platform/base64.h"
#include "platform/crypto/cert_reader.h"
#include "platform/crypto/pkcs12.h"
#include "platform/stream.h"
#include "platform/unicode.h"
#include "x509cert/distinguished_name.h"

namespace quelvo {
namespace {

// 4 << 20 is 4 MiB (4,194,304 bytes), the fallback passed to settings_.Size for max_pfx.
constexpr std::uint64_t kDefaultMaxPfx = 4u << 20;

std::string ReadWholeFile(const std::u16string& filename) {
  TFileStream file(Utf16ToUtf8(filename), TFileStream::fmOpenRead);
  return file.ReadAll();
}

}  // namespace

// Delegates to the process settings, under which the personal store is then opened.
TX509Certificate::TX509Certificate() : TX509Certificate(Settings::Process()) {}

TX509Certificate::TX509Certificate(const Settings& settings)
    : TX509Certificate(CertificateStore::OpenPersonal(settings), settings) {}

TX509Certificate::TX509Certificate(CertificateStore store, const Settings& settings)
    : cert(std::make_shared<TElX509Certificate>()), WinStorage(std::move(store)), settings_(settings) {}

bool TX509Certificate::LoadFromPfx(const std::u16string& filename, const std::u16string& pass) {
  TFileStream file(Utf16ToUtf8(filename), TFileStream::fmOpenRead);
  // A key file is a few kilobytes; a huge one is not read into memory.
  if (static_cast<std::uint64_t>(file.Size()) > settings_.Size(&Settings::max_pfx, kDefaultMaxPfx)) return false;
  std::optional<TElX509Certificate> loaded = LoadPkcs12Certificate(file.ReadAll(), Utf16ToUtf8(pass));
  // The current certificate is replaced only on success, so a file that is too large or fails to
  // load leaves it as it was.
  if (!loaded) return false;
  *cert = std::move(*loaded);
  cargo_datos();
  return true;
}

bool TX509Certificate::HasPrivateKey() const { return cert->HasPrivateKey(); }

bool TX509Certificate::LoadFromFile(const std::u16string& Filename) {
  std::optional<TElX509Certificate> loaded = ReadCertificateAuto(ReadWholeFile(Filename));
  if (!loaded) return false;
  *cert = std::move(*loaded);
  cargo_datos();
  return true;
}

// Any exception while encoding or writing the file becomes false.
bool TX509Certificate::SaveToFile(const std::u16string& Filename) {
  try {
    std::optional<std::string> bundle = WritePkcs7Certificates(*cert);
    if (!bundle) return false;
    TFileStream file(Utf16ToUtf8(Filename), TFileStream::fmCreate);
    file.WriteBytes(*bundle);
    return true;
  } catch (...) {
    return false;
  }
}

// Each UTF-16 unit is written as its low byte then its high byte, so ReadBase64Certificate
// receives the text's UTF-16LE bytes.
bool TX509Certificate::LoadFromBase64(const std::u16string& encodedCert) {
  std::string utf16le;
  utf16le.reserve(encodedCert.size() * 2);
  for (char16_t unit : encodedCert) {
    utf16le += static_cast<char>(unit & 0xFF);
    utf16le += static_cast<char>(unit >> 8);
  }
  *cert = ReadBase64Certificate(utf16le);
  cargo_datos();
  return true;
}

bool TX509Certificate::LoadByCommonName(const std::u16string& CommonName) {
  // Validity is compared in UTC, as the certificate states it.
  const CivilTime now = NowUtc();
  const TElX509Certificate* match = nullptr;
  for (const TElX509Certificate& candidate : WinStorage.Certificates())
    if (TElX509Certificate::LastValue(candidate.SubjectAttributes(), "2.5.4.3") == CommonName &&
        now < candidate.ValidTo())
      match = &candidate;
  if (!match) return false;
  *cert = *match;
  cargo_datos();
  return true;
}

bool TX509Certificate::LoadByRUT(const std::u16string& Rut) {
  bool found = false;
  for (const TElX509Certificate& candidate : WinStorage.Certificates()) {
    std::u16string subject = DistinguishedNameString(candidate.SubjectAttributes());
    std::u16string rut;
    // The RUT is up to 12 characters starting 7 after the start of the marker:
    // "/SN=RUC123456789012" yields "123456789012".
    std::size_t marker = subject.find(u"/SN=");
    // The three characters after the marker are where "RUC" stands.
    if (marker != std::u16string::npos && marker + 7 <= subject.size())
      rut = subject.substr(marker + 7, 12);
    // Every match is loaded in turn, so the last matching certificate in the store is the one that
    // remains.
    if (rut == Rut) {
      *cert = candidate;
      cargo_datos();
      found = true;
    }
  }
  return found;
}

bool TX509Certificate::LoadByIssuerSerial(const std::u16string&, const std::u16string&) {
  return false;
}

std::u16string TX509Certificate::GetEncodeCert() const {
  return Latin1ToUtf16(EncodeBase64(cert->DER()));
}

bool ListedInCombo(const TElX509Certificate& certificate, bool vigentes, bool Pk,
                   const CivilTime& today_midnight_utc) {
  // With vigentes, a certificate must have started before today's local midnight (taken in UTC)
  // and must not have ended before it.
  if (vigentes && !(certificate.ValidFrom() < today_midnight_utc &&
                    !(certificate.ValidTo() < today_midnight_utc)))
    return false;
  // With Pk, the certificate must have a key object that reports itself valid.
  if (Pk && !(certificate.Key() && certificate.Key()->IsValid())) return false;
  return true;
}

void TX509Certificate::cargo_combo_certificados(TComboBox& combo, bool vigentes, bool Pk) const {
  combo.Clear();
  const CivilTime today = LocalMidnightTodayAsUtc();
  for (const TElX509Certificate& candidate : WinStorage.Certificates())
    if (ListedInCombo(candidate, vigentes, Pk, today))
      combo.Add(TElX509Certificate::LastValue(candidate.SubjectAttributes(), "2.5.4.3"));
  // Sorting is switched on only after the names are added.
  combo.SetSorted(true);
}

}  // namespace quelvo
