/*
 * Maps a short name such as "rsa-sha256" to an RSA signature method paired with its digest method,
 * by exact case-sensitive match over four names; any other name gives nullopt.
 */
#include "xmlsec/signature/signature_algorithm_names.h"

namespace quelvo {

std::optional<TElXMLSignatureAlgorithm> SignatureAlgorithmByName(std::string_view name) {
  static constexpr struct {
    std::string_view name;
    TElXMLSignatureAlgorithm algorithm;
  } kRows[] = {
      {"rsa-sha1", {xsmRSA_SHA1, xdmSHA1}},
      {"rsa-sha256", {xsmRSA_SHA256, xdmSHA256}},
      {"rsa-sha384", {xsmRSA_SHA384, xdmSHA384}},
      {"rsa-sha512", {xsmRSA_SHA512, xdmSHA512}},
  };
  for (const auto& row : kRows)
    if (row.name == name) return row.algorithm;
  return std::nullopt;
}

}  // namespace quelvo
