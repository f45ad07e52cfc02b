// What verifying a signature found: per reference, the node it covers and
// whether its digest matched; per signature, its validity, the signing
// certificate and whether that certificate is trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/crypto/trust_anchors.h"
#include "platform/crypto/x509_certificate.h"
#include "xmlsec/dom/xml_dom.h"

namespace quelvo {

enum class TElXMLReferenceStatus : std::uint8_t {
  Valid,           // the digest of the covered data matches
  DigestMismatch,  // the covered data is not what was signed
  Unsupported,     // an algorithm or a URI this verifier does not process
  Unresolved,      // the URI names nothing in the document, or more than one element
};

struct TElXMLReferenceResult {
  std::u16string uri;
  TElXMLReferenceStatus status = TElXMLReferenceStatus::Unresolved;
  std::string problem;  // empty when valid
  // The document (URI "") or the element the URI selects; null when unresolved.
  TElXMLDOMNode* covered = nullptr;
  // The Signature element an enveloped-signature transform leaves out.
  TElXMLDOMElement* excluded = nullptr;

  // True when the digest matched and `node` lies in the covered data.
  bool Covers(const TElXMLDOMNode* node) const;
};

// The references of a Manifest that one of a signature's references covers,
// checked as the signature's own are.
struct TElXMLManifestResult {
  std::size_t reference = 0;  // the signature's reference (from 0) that covers the Manifest
  std::vector<TElXMLReferenceResult> references;
};

struct TElXMLSignatureResult {
  TElXMLDOMElement* signature = nullptr;
  // Every reference matched its digest and the signature value verified with
  // the signing certificate's key.
  bool valid = false;
  std::vector<std::string> problems;  // why not valid, in the order found
  std::vector<TElXMLReferenceResult> references;
  std::vector<TElXMLManifestResult> manifests;
  // Why the signature is not fully checked although nothing found is wrong:
  // a Manifest reference this verifier does not process (a URI outside the
  // document, an algorithm it lacks); empty when everything was checked.
  std::vector<std::string> unchecked;
  std::optional<TElX509Certificate> certificate;  // the key the value was checked with
  CertificateTrust trust;  // of that certificate, apart from the signature's validity
  // What the verdict reports without refusing: certificates of the chain
  // signed with a broken hash ("certificate \"CN=...\" signed with SHA-1").
  std::vector<std::string> warnings;

  // True when the signature is valid and one of its references covers `node`.
  bool Covers(const TElXMLDOMNode* node) const;
};

}  // namespace quelvo
