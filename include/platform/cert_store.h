// The personal certificate store "MY": a directory of certificate files, read
// once into a snapshot.
#pragma once

#include <string>
#include <vector>

#include "platform/crypto/x509_certificate.h"

namespace quelvo {

struct Settings;

// Files are taken in ascending file-name order (bytes). Inside them:
//  - *.p12, *.pfx: PKCS #12 opened with the empty password; each certificate
//    with its key when the file has it, the bag's friendly name as the
//    store's friendly name;
//  - *.pem, *.crt, *.cer, *.der: a DER certificate or PEM text with one or
//    more certificates and possibly their private key;
//  - NAME.key beside them: a PEM private key, given to the certificate of the
//    other files whose public key it pairs with.
// Every other file, and a file that does not read, is passed over.
class CertificateStore {
 public:
  // An empty store.
  CertificateStore() = default;
  // The snapshot of `directory`; a directory that is missing or cannot be
  // read gives an empty store.
  static CertificateStore FromDirectory(const std::string& directory);
  // The current user's store: the settings' QUELVO_CERT_STORE, or
  // $HOME/.quelvo/MY.
  static std::string PersonalStoreDirectory(const Settings& settings);
  static CertificateStore OpenPersonal(const Settings& settings) {
    return FromDirectory(PersonalStoreDirectory(settings));
  }

  const std::vector<TElX509Certificate>& Certificates() const { return certificates_; }

 private:
  std::vector<TElX509Certificate> certificates_;
};

}  // namespace quelvo
