// The names by which callers choose how a signature is made ("rsa-sha1",
// "rsa-sha256", "rsa-sha384", "rsa-sha512"): the RSA signature method and
// the digest method its references take with it. The command line and the
// web routes read the same names through this one table.
#pragma once

#include <optional>
#include <string_view>

#include "xmlsec/signature/signature_types.h"

namespace quelvo {

struct TElXMLSignatureAlgorithm {
  TElXMLSignatureMethod signatureMethod;
  TElXMLDigestMethod digestMethod;
};

// For usage and error texts.
inline constexpr char kSignatureAlgorithmNames[] = "rsa-sha1, rsa-sha256, rsa-sha384 or rsa-sha512";
// The default of every signing operation.
inline constexpr TElXMLSignatureAlgorithm kDefaultSignatureAlgorithm{xsmRSA_SHA1, xdmSHA1};

// The algorithm of that name (exactly as written above); nullopt for any
// other text.
std::optional<TElXMLSignatureAlgorithm> SignatureAlgorithmByName(std::string_view name);

}  // namespace quelvo
