// Verifies the XML signatures of a document: each reference's digest (and
// those of the Manifests the references cover), the signature value with
// the signing certificate's RSA key, and the certificate's trust; and tells
// which element each reference covers.
#pragma once

#include <optional>
#include <vector>

#include "platform/crypto/trust_anchors.h"
#include "platform/crypto/x509_certificate.h"
#include "platform/date_time.h"
#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/signature/rsa_key_floor.h"
#include "xmlsec/verify/id_index.h"
#include "xmlsec/verify/verification_result.h"

namespace quelvo {

struct TElXMLSignatureInfo;

class TElXMLSignatureVerifier {
 public:
  // The document stays the caller's and must outlive the verifier and its
  // results; verifying leaves the tree as it is.
  explicit TElXMLSignatureVerifier(TElXMLDOMDocument& document) : document_(document), ids_(document) {}

  // The certificate whose key checks every signature, in place of what the
  // signatures' KeyInfo names (stays the caller's). Without trust anchors it
  // is trusted as given.
  void SetCertificate(const TElX509Certificate* certificate) { certificate_ = certificate; }
  // The anchors the signing certificate must chain to (stay the caller's).
  // Without anchors, a certificate taken from the document is untrusted.
  void SetTrustAnchors(const TrustAnchors* anchors) { anchors_ = anchors; }
  // The time the certificates must be valid at (UTC); now when unset.
  void SetValidationTime(std::optional<CivilTime> time) { time_ = time; }
  // The least RSA key size, for the signing key ("weak key (N bits)" makes
  // the signature invalid) and for every certificate of the trusted chain
  // (which makes it untrusted). 2048 unless lowered; EElXMLSecurityError
  // below 1024.
  void SetMinRsaBits(int bits) { min_rsa_bits_ = CheckedMinRsaBits(bits); }
  // A certificate of the trusted chain signed with MD5 or SHA-1 is reported
  // among the warnings; strict, it makes the certificate untrusted.
  void SetStrict(bool strict) { strict_ = strict; }

  // Every Signature element of the XML Signature namespace, in document order.
  std::vector<TElXMLDOMElement*> Signatures() const;
  TElXMLSignatureResult Verify(TElXMLDOMElement* signature);
  std::vector<TElXMLSignatureResult> VerifyAll();

 private:
  void CheckManifests(TElXMLDOMElement* signature, TElXMLSignatureResult& result);
  void VerifyValue(const TElXMLSignatureInfo& info, TElXMLSignatureResult& result);
  void CheckTrust(const std::vector<TElX509Certificate>& others, TElXMLSignatureResult& result) const;
  void CheckChainStrength(TElXMLSignatureResult& result) const;

  TElXMLDOMDocument& document_;
  TElXMLIdIndex ids_;
  const TElX509Certificate* certificate_ = nullptr;
  const TrustAnchors* anchors_ = nullptr;
  std::optional<CivilTime> time_;
  int min_rsa_bits_ = kDefaultMinRsaBits;
  bool strict_ = false;
};

}  // namespace quelvo
