// TX509Certificate: one X.509 certificate with its private key when the
// source has one, loaded from a PKCS #12 file, a certificate file, base64
// text or the personal store, and the data extracted from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/cert_store.h"
#include "platform/crypto/x509_certificate.h"
#include "platform/date_time.h"
#include "platform/list_control.h"
#include "platform/settings.h"
#include "x509cert/cert_data.h"

namespace quelvo {

class TX509Certificate {
 public:
  // create: an empty certificate and a snapshot of the personal store (an
  // empty one when the store cannot be read), under the process's settings.
  TX509Certificate();
  // The same under `settings` (the personal store, the PKCS #12 size limit).
  explicit TX509Certificate(const Settings& settings);
  // The same with a given store, for callers that keep their own.
  explicit TX509Certificate(CertificateStore store, const Settings& settings = Settings::Process());

  // Loads replace what `cert` holds, never the object itself, so a signer
  // sharing it sees the newest certificate.
  std::shared_ptr<TElX509Certificate> cert;
  std::int32_t linked = 0;

  // The PKCS #12 file with its password. False when the file was read but not
  // accepted (wrong password, corrupt, unsupported), or is larger than the
  // settings' QUELVO_MAX_PFX (default 4 MiB) and so not read at all; raises the
  // file-opening error and ECertificateError "No certificate found".
  bool LoadFromPfx(const std::u16string& filename, const std::u16string& pass);
  bool HasPrivateKey() const;
  // DER, PEM, PKCS #12 with the empty password or a PKCS #7 bundle; false for
  // other content, the file-opening error raised.
  bool LoadFromFile(const std::u16string& Filename);
  // A DER PKCS #7 certificates-only bundle; false on any failure, never raises.
  bool SaveToFile(const std::u16string& Filename);
  // Base64 text of a DER certificate; raises ECertificateError for anything
  // else, so it returns true whenever it returns.
  bool LoadFromBase64(const std::u16string& encodedCert);
  // The last unexpired store certificate whose subject common name is exactly this.
  bool LoadByCommonName(const std::u16string& CommonName);
  // The last store certificate whose subject carries this RUT.
  bool LoadByRUT(const std::u16string& Rut);
  // Looks nothing up and changes nothing; false.
  bool LoadByIssuerSerial(const std::u16string& Issuer, const std::u16string& Serial);
  // Base64 of the DER certificate, no line breaks.
  std::u16string GetEncodeCert() const;
  // Puts the subject common names of the store's certificates into `combo`,
  // only the currently valid ones with `vigentes`, only those with a usable
  // key with `Pk`, then sorts it.
  void cargo_combo_certificados(TComboBox& combo, bool vigentes, bool Pk) const;
  // Refills the extracted data from `cert`.
  void cargo_datos();

  TDateTime ValidFrom() const { return FValidFrom; }
  TDateTime ValidTo() const { return FValidTo; }
  bool IsExpired() const { return FIsExpired; }
  bool Revoked() const { return FRevoked; }
  const TCertData& Subject() const { return FSubjectData; }
  const TCertData& Issuer() const { return FIssuerData; }
  bool TrustedRoot() const { return FTrustedRoot; }
  const std::u16string& Version() const { return FVersion; }
  const std::u16string& SerialNumber() const { return FSerialNumber; }
  const std::u16string& SerialNumberDec() const { return FSerialNumberDec; }
  const std::u16string& Rut() const { return FRut; }

 private:
  TDateTime FValidFrom = 0;
  TDateTime FValidTo = 0;
  bool FIsExpired = false;
  bool FRevoked = false;
  TCertData FSubjectData;
  TCertData FIssuerData;
  bool FTrustedRoot = false;
  std::u16string FVersion;
  std::u16string FSerialNumber;
  std::u16string FSerialNumberDec;
  std::u16string FRut;
  CertificateStore WinStorage;
  Settings settings_;
};

// Whether cargo_combo_certificados lists `certificate`, with today's local
// midnight given in UTC.
bool ListedInCombo(const TElX509Certificate& certificate, bool vigentes, bool Pk,
                   const CivilTime& today_midnight_utc);

}  // namespace quelvo
