// A signing key as a configuration file names it (FILENAME= and PASSWORD=
// lines, the format of Firma.cfg and of the company keys' keys/NAME.cfg):
// its PKCS #12 file loaded, or the report of why it cannot sign.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/string_list.h"
#include "x509cert/certificate_cache.h"
#include "x509cert/x509_certificate.h"

namespace quelvo {

// A value (a file name) written into a report as the answer needs it:
// escaped for an HTML page; null writes it as it is.
using TShownValue = std::u16string (*)(std::u16string_view value);

struct TLoadedKey {
  std::string name;  // empty for the default key
  // Loaded with its private key; null when the key cannot sign.
  std::shared_ptr<TX509Certificate> certificate;
  // Why it cannot: "No se pudo cargar Config desde ...", "No existe archivo
  // "..."", "No se pudo cargar PFX" or "Certificado no tiene clave privada".
  std::u16string report;
};

// Loads the key the lines of `config` name: a FILENAME that names no file
// (a relative one is taken from the current directory), a file that does
// not load and a certificate without private key are reported. With a
// cache, the file is decrypted only when the cache holds no load of it in
// its present state (path, identity, size, modification time, password).
// The file name in a report is written as `shown` gives it; the certificate
// is made under `settings` (the PKCS #12 size limit, the personal store).
TLoadedKey LoadKeyFromConfig(const TStringList& config, const Settings& settings, TCertificateCache* cache,
                             TShownValue shown = nullptr);

}  // namespace quelvo
