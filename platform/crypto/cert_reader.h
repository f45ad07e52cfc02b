// Certificate readers and the PKCS #7 certificates-only writer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto/private_key.h"
#include "platform/crypto/x509_certificate.h"

namespace quelvo {

// The certificates and unencrypted private keys of PEM text, in order; each
// certificate already carries the key of the text that pairs with it. Blocks
// of other kinds (encrypted keys, parameters) are passed over.
struct PemContents {
  std::vector<TElX509Certificate> certificates;
  std::vector<PrivateKey> keys;
};
PemContents ReadPem(std::string_view text);

// Recognises a DER certificate, PEM text, a PKCS #12 file (empty password,
// the selection of LoadPkcs12Certificate) or a PKCS #7 bundle, and returns
// its certificate (the first one of PEM text or a bundle). nullopt for content
// that is none of these or does not parse. A PKCS #12 file without any
// certificate raises ECertificateError "No certificate found".
std::optional<TElX509Certificate> ReadCertificateAuto(std::string_view bytes);

// Reads base64 text held as UTF-16LE code units: every high byte zero, the
// standard alphabet with CR and LF anywhere, at most two "=" at the end and
// nothing but CR, LF or NUL after the text. Raises ECertificateError
// "Invalid certificate data" for anything else and "Certificate is too long"
// when the DER form exceeds 32768 bytes.
TElX509Certificate ReadBase64Certificate(std::string_view utf16le);

// DER PKCS #7 SignedData, version 1, holding `certificate` and nothing else
// (no content, no signer information); nullopt when it cannot be written.
std::optional<std::string> WritePkcs7Certificates(const TElX509Certificate& certificate);

}  // namespace quelvo
