// PKCS #12 reading: every certificate of the file with the key that pairs
// with it, and the choice of the one certificate a load takes.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/crypto/x509_certificate.h"

namespace quelvo {

// All certificates of the file in file order, each with its private key when
// the file holds one for it and with its bag's friendly name. nullopt when the
// file is not read: malformed, unsupported, failed integrity check or
// decryption (a wrong password ends here). `password` is UTF-8; an empty one
// also tries the absent password, as exporters differ there.
std::optional<std::vector<TElX509Certificate>> ReadPkcs12(std::string_view bytes,
                                                          std::string_view password);

// Index of the certificate a load takes, in this order of preference: the only
// one; the first that issues no other certificate of the file (the end entity
// of the first chain); the first with a key; the first whose subject is no
// certificate's issuer; the first. `certificates` must not be empty.
std::size_t SelectPkcs12Certificate(const std::vector<TElX509Certificate>& certificates);

// ReadPkcs12 followed by the selection, without the friendly name; raises ECertificateError "No
// certificate found" for a file that was read but holds no certificate.
std::optional<TElX509Certificate> LoadPkcs12Certificate(std::string_view bytes,
                                                        std::string_view password);

}  // namespace quelvo
