// Checks each CFE of a submission envelope as the tax authority does: the
// CFE is taken out with the namespace declarations in scope at it and its own
// signature (the last XML Signature among its children) is verified there.
// The CFE are checked on all cores.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/crypto/trust_anchors.h"
#include "platform/crypto/x509_certificate.h"
#include "platform/date_time.h"
#include "x509cert/cfe_envelope_errors.h"
#include "xmlsec/signature/rsa_key_floor.h"

namespace quelvo {

struct TCFEVerification {
  int index = 0;  // from 1, in document order
  std::optional<std::string> tipo, serie, nro;
  bool valid = false;
  std::string problem;  // why not valid; empty when valid
  std::vector<std::string> warnings;  // e.g. a chain certificate signed with SHA-1
};

struct TEnvelopeVerifyOptions {
  // The anchors the signing certificates must chain to; without them a
  // certificate is trusted only when given as `certificate`.
  const TrustAnchors* anchors = nullptr;
  // The certificate whose key checks every signature, in place of KeyInfo.
  const TElX509Certificate* certificate = nullptr;
  std::optional<CivilTime> time;  // when the certificates must be valid; now when unset
  unsigned threads = 0;           // 0: one per core
  int minRsaBits = kDefaultMinRsaBits;  // weaker RSA keys make a CFE invalid
  bool strict = false;                  // chain certificates signed with SHA-1 or MD5 untrusted
};

// One result per CFE in document order. A CFE without a signature, one
// whose signature does not verify and one signed with an untrusted
// certificate are invalid. Raises EEnvelopeError for a document that is no
// envelope or a CFE that does not parse.
std::vector<TCFEVerification> VerifyEnvelopeCFE(std::string bytes, const TEnvelopeVerifyOptions& options);

// "CFE 2 (Serie A, Nro 502): valid" or "...: invalid: reason", followed by
// "; warning" for each warning.
std::string DescribeVerification(const TCFEVerification& verification);

}  // namespace quelvo
