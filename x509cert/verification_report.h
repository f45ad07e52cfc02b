// What quelvo-tool verify and the /verify route share: the trust anchors
// from a file or a directory, and the verification as JSON for programs
// (per signature whether it is valid or the reasons, whether its
// certificate is trusted, the signer's subject, RUT and serial, and what
// each reference covers; with the element rule's verdict when one was
// asked).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/crypto/trust_anchors.h"
#include "x509cert/cfe_envelope_verifier.h"
#include "xmlsec/verify/element_coverage.h"
#include "xmlsec/verify/verification_result.h"

namespace quelvo {

// The certificates of the PEM files of a directory, or of one PEM file.
void AddTrustedPath(TrustAnchors& anchors, const std::string& path);

// {"valid": ..., "signatures": [...]} and a final line feed; "valid" is
// true when there is a signature and every one is valid with a trusted
// certificate (and the element, when given, is covered).
std::string VerificationJson(const std::vector<TElXMLSignatureResult>& results,
                             const std::optional<TElXMLElementCoverage>& element = std::nullopt,
                             const std::string& element_name = "");

// True when VerificationJson says "valid": true: every signature valid,
// fully checked (no Manifest reference left unchecked) and trusted.
bool VerificationSucceeded(const std::vector<TElXMLSignatureResult>& results,
                           const std::optional<TElXMLElementCoverage>& element = std::nullopt);

// {"valid": ..., "cfe": [{"index": 1, "tipo": ..., "serie": ..., "nro": ...,
// "valid": ..., "problem": ..., "warnings": [...]}, ...]} and a final line
// feed: each CFE of an envelope checked on its own; "valid" is true when
// there is a CFE and every one is valid.
std::string CFEVerificationJson(const std::vector<TCFEVerification>& results);

}  // namespace quelvo
